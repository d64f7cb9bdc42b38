#include <cmath>

#include "platform/variant/Calendar.h"
#include "platform/variant/Conversions.h"

namespace cv {
namespace {

constexpr double kSecondsPerDay = 86400.0;

// A day number and a time of day make a serial: for days before day 0 the time still runs
// forward, so it moves the serial away from zero (-1 day at 06:00 is -1.25).
double Combine(double days, double timeFraction) {
    return days < 0 ? days - timeFraction : days + timeFraction;
}

}  // namespace

double DateSerial(int year, int month, int day) {
    // Months and days out of range roll over into the neighbouring months and years.
    int64_t monthIndex = static_cast<int64_t>(year) * 12 + (month - 1);
    int64_t normalYear = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    int normalMonth = static_cast<int>(monthIndex - normalYear * 12) + 1;
    return static_cast<double>(calendar::DaysFromCivil(normalYear, normalMonth, 1) + (day - 1));
}

double TimeSerial(int hour, int minute, int second) {
    return (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
}

DateParts SplitDateSerial(double serial) {
    // Nothing sensible comes of a serial that is not a number; it reads as day 0.
    if (!std::isfinite(serial) || std::fabs(serial) > 1e9) return DateParts{};
    double days = std::trunc(serial);
    // Round to the whole second so 0.999999999 of a day reads as the next midnight, not 23:59:59.
    int64_t seconds = static_cast<int64_t>(std::llround(std::fabs(serial - days) * kSecondsPerDay));
    int64_t dayNumber = static_cast<int64_t>(days);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++dayNumber;
    }
    calendar::CivilDay civil = calendar::CivilFromDays(dayNumber);
    DateParts parts;
    parts.year = static_cast<int>(civil.year);
    parts.month = civil.month;
    parts.day = civil.day;
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts;
}

double JoinDateParts(const DateParts& parts) {
    return Combine(DateSerial(parts.year, parts.month, parts.day),
                   TimeSerial(parts.hour, parts.minute, parts.second));
}

namespace {

// A non-negative number of at least `width` digits, zero-padded.
void AppendPadded(std::string& out, int value, int width) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < static_cast<int>(sizeof digits));
    for (int k = n; k < width; ++k) out += '0';
    while (n > 0) out += digits[--n];
}

}  // namespace

void AppendDateTimeText(std::string& out, const DateParts& parts) {
    AppendPadded(out, parts.year, 4);
    out += '-';
    AppendPadded(out, parts.month, 2);
    out += '-';
    AppendPadded(out, parts.day, 2);
    out += ' ';
    AppendPadded(out, parts.hour, 2);
    out += ':';
    AppendPadded(out, parts.minute, 2);
    out += ':';
    AppendPadded(out, parts.second, 2);
}

}  // namespace cv
