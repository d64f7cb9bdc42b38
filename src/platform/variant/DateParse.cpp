/*
 * Turns date and time text into a serial: whole days as given by calendar::DaysFromCivil, plus the
 * time of day as a fraction of a day. ParseDateText trims the text, splits it at the digits before
 * the first colon, and hands one half to ParseDatePart and the other to ParseTimePart. Either half
 * may be missing, but not both. Anything that does not fit ends in NotADate, so callers get a
 * valid serial or a type mismatch error, never a partial result.
 */
#include <cctype>
#include <string>
#include <vector>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/variant/Calendar.h"
#include "platform/variant/Conversions.h"

namespace cv {
namespace {

[[noreturn]] void NotADate() { throw ComError(err::kTypeMismatch, "Type mismatch"); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Narrows the view without copying, so the result still points into the caller's characters.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

int ToInt(std::string_view digits) {
    // Six digits at most keeps the value at or below 999999, so the multiplication below cannot
    // overflow an int.
    if (digits.empty() || digits.size() > 6) NotADate();
    int value = 0;
    for (char c : digits) {
        if (!IsDigit(c)) NotADate();
        value = value * 10 + (c - '0');
    }
    return value;
}

// 1..12 for a month's full or three-letter English name, 0 otherwise.
int MonthFromName(std::string_view word) {
    std::string lower = AsciiLowerCase(word);
    for (int month = 1; month <= 12; ++month) {
        std::string name = AsciiLowerCase(calendar::MonthName(month));
        // Only the full name or exactly three letters match: "Sep" and "September" give 9, "Sept"
        // gives 0, which the caller's range check turns into an error.
        if (lower == name || (lower.size() == 3 && name.compare(0, 3, lower) == 0)) return month;
    }
    return 0;
}

// Two-digit years fall in 1930..2029, as the original's date window placed them.
int FullYear(std::string_view digits) {
    int year = ToInt(digits);
    // The number of digits decides, not the value: "29" is 2029 and "30" is 1930, while "029"
    // stays 29 and is later refused as a year below 100.
    if (digits.size() <= 2) return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

// The date part: three fields split by "/", "-", ".", "," or blanks, in the order year-month-day
// when the first is a four-digit year, day-month-year otherwise; the month may be a name.
double ParseDatePart(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '/' || c == '-' || c == '.' || c == ',' ||
            std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        size_t start = i;
        // A field is a run of digits or a run of letters, so a change between the two also splits:
        // "5Mar2024" gives "5", "Mar" and "2024".
        bool digits = IsDigit(c);
        while (i < text.size() && (digits ? IsDigit(text[i]) : IsLetter(text[i]))) ++i;
        // Neither a separator, a digit nor a letter; without this check the loop would never
        // advance.
        if (i == start) NotADate();
        fields.push_back(text.substr(start, i - start));
    }
    if (fields.size() != 3) NotADate();

    int year = 0, month = 0, day = 0;
    auto isName = [](std::string_view field) { return IsLetter(field[0]); };
    // Three or more leading digits mean the year comes first. Fields are never empty, so looking
    // at their first character is safe.
    if (!isName(fields[0]) && fields[0].size() >= 3) {
        year = ToInt(fields[0]);
        month = isName(fields[1]) ? MonthFromName(fields[1]) : ToInt(fields[1]);
        day = ToInt(fields[2]);
    } else if (isName(fields[0])) {
        month = MonthFromName(fields[0]);
        day = ToInt(fields[1]);
        year = FullYear(fields[2]);
    } else {
        day = ToInt(fields[0]);
        month = isName(fields[1]) ? MonthFromName(fields[1]) : ToInt(fields[1]);
        year = FullYear(fields[2]);
    }
    // The order matters: the month is known to be 1 to 12 before DaysInMonth is asked about it.
    if (isName(fields[2]) || year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > calendar::DaysInMonth(year, month)) {
        NotADate();
    }
    return static_cast<double>(calendar::DaysFromCivil(year, month, day));
}

// The time part: h:nn[:ss[.fff]] with an optional AM/PM (or A/P); returns seconds since midnight.
double ParseTimePart(std::string_view text) {
    size_t i = 0;
    // Reads one or two digits at the cursor and moves it on. A third digit is left behind, so
    // "123:00" fails at the colon check.
    auto number = [&](size_t maxDigits) {
        size_t start = i;
        while (i < text.size() && IsDigit(text[i]) && i - start < maxDigits) ++i;
        if (i == start) NotADate();
        return ToInt(text.substr(start, i - start));
    };
    int hour = number(2);
    if (i >= text.size() || text[i] != ':') NotADate();
    ++i;
    int minute = number(2);
    double second = 0;
    if (i < text.size() && text[i] == ':') {
        ++i;
        second = number(2);
        if (i < text.size() && text[i] == '.') {
            ++i;
            size_t start = i;
            while (i < text.size() && IsDigit(text[i])) ++i;
            std::string_view fraction = text.substr(start, i - start);
            double scale = 0.1;
            // Digits past the ninth are skipped over but do not count.
            for (char c : fraction.substr(0, 9)) {
                second += (c - '0') * scale;
                scale /= 10;
            }
        }
    }
    std::string marker = AsciiLowerCase(Trim(text.substr(i)));
    if (!marker.empty()) {
        bool pm = marker == "pm" || marker == "p";
        if (!pm && marker != "am" && marker != "a") NotADate();
        if (hour > 12) NotADate();
        // The remainder turns 12 into 0 before the afternoon offset: 12 AM is hour 0, 12 PM is 12
        // and 3 PM is 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second >= 60) NotADate();
    return hour * 3600.0 + minute * 60.0 + second;
}

}  // namespace

double ParseDateText(std::string_view text) {
    std::string_view whole = Trim(text);
    if (whole.empty()) NotADate();

    // The time starts with the digits just before the first colon; everything before is the date.
    std::string_view datePart = whole, timePart;
    size_t colon = whole.find(':');
    if (colon != std::string_view::npos) {
        // Walk back from the colon over the hour digits: in "2024-03-05 14:30" the time starts at
        // "14".
        size_t start = colon;
        while (start > 0 && IsDigit(whole[start - 1])) --start;
        datePart = Trim(whole.substr(0, start));
        timePart = whole.substr(start);
        // ISO texts join date and time with a "T".
        if (!datePart.empty() && (datePart.back() == 'T' || datePart.back() == 't') &&
            datePart.size() >= 2 && IsDigit(datePart[datePart.size() - 2])) {
            datePart.remove_suffix(1);
        }
    }
    double days = datePart.empty() ? 0.0 : ParseDatePart(datePart);
    double time = timePart.empty() ? 0.0 : ParseTimePart(timePart) / 86400.0;
    // Before day 0 the time is subtracted, matching Combine in DateSerial.cpp: day -2 at 12:00 is
    // -2.5.
    return days < 0 ? days - time : days + time;
}

}  // namespace cv
