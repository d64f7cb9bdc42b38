/*
 * Converts between day numbers and calendar dates in integer arithmetic, and answers questions
 * about months, leap years and weekdays. DaysFromCivil and CivilFromDays are inverses that share
 * kEpochOffset and 400-year eras of 146097 days. Month and weekday numbers index tables unchecked,
 * so callers must keep them in range.
 */
#include "platform/variant/Calendar.h"

#include <array>

namespace cv::calendar {
namespace {

// Days from 1 March of year 0 in the Gregorian reckoning to 30 December 1899.
constexpr int64_t kEpochOffset = 693899;

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// Rounds down where `/` rounds towards zero: -1 over 400 gives -1, not 0, which keeps yearOfEra
// and dayOfEra from going negative for early dates.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// The era arithmetic counts years from March, so the leap day falls at the end of a year.
int64_t DaysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2;
    int64_t era = FloorDiv(year, 400);
    int64_t yearOfEra = year - era * 400;
    // For 30 December 1899 the month counts as 9, giving (153 * 9 + 2) / 5 + 30 - 1 = 304; with
    // era 4 and yearOfEra 299 the days add up to 693899, so the result is 0.
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - kEpochOffset;
}

CivilDay CivilFromDays(int64_t days) {
    days += kEpochOffset;
    int64_t era = FloorDiv(days, 146097);
    int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on day 146096, the 29
    // February that closes an era, which would otherwise give year 400 instead of 399.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    int64_t year = yearOfEra + era * 400 + (month <= 2);
    return {year, month, day};
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int Weekday(int64_t days) {
    // Day 0, 30 December 1899, was a Saturday.
    int64_t index = (days + 6) % 7;
    // `%` keeps the sign of a negative operand: day -7 gives -1, moved up to 6, so the result is
    // 7, Saturday.
    if (index < 0) index += 7;
    return static_cast<int>(index) + 1;
}

std::string_view MonthName(int month) { return kMonths[month - 1]; }
std::string_view WeekdayName(int weekday) { return kWeekdays[weekday - 1]; }

}  // namespace cv::calendar
