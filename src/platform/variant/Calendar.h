#pragma once

#include <cstdint>
#include <string_view>

namespace cv::calendar {

// The proleptic Gregorian calendar the date serials count in, for the date conversions.

// Days from 30 December 1899 (day 0) to the given day; month and day must be in range.
int64_t DaysFromCivil(int64_t year, int month, int day);

struct CivilDay {
    int64_t year;
    int month;
    int day;
};
CivilDay CivilFromDays(int64_t days);

bool IsLeapYear(int64_t year);
int DaysInMonth(int64_t year, int month);

// 1 = Sunday .. 7 = Saturday, as the original numbered weekdays.
int Weekday(int64_t days);

// English names; month 1..12, weekday 1..7.
std::string_view MonthName(int month);
std::string_view WeekdayName(int weekday);

}  // namespace cv::calendar
