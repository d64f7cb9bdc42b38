/*
 * Checks the conversion between calendar dates, text and date serials, which are doubles counting
 * days from 30 December 1899 with the time of day as the fraction. Building and splitting serials
 * come first, since the formatting and parsing tests rest on them. Formatting goes from a serial
 * to text by a pattern or in the general form, and parsing goes back. The last test joins the two,
 * so a change to the general form has to keep its output readable by the parser.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/variant/Conversions.h"

namespace cv {
namespace {

TEST(DateSerials, CountDaysFromTheEndOf1899) {
    struct Case {
        int year, month, day;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 29, -1},      {1900, 1, 1, 2},      {1000, 1, 1, -328716},
        {100, 1, 1, -657434}, {9999, 12, 31, 2958465}, {2000, 2, 29, 36585}, {1900, 3, 1, 61},
        {2024, 1, 1, 45292},  {2023, 13, 1, 45292},    {2024, 0, 1, 45261},  {2024, 3, 0, 45351},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateSerial(c.year, c.month, c.day), c.serial)
            << c.year << '-' << c.month << '-' << c.day;
    }
    EXPECT_DOUBLE_EQ(TimeSerial(6, 0, 0), 0.25);
    EXPECT_DOUBLE_EQ(TimeSerial(23, 59, 59), 86399.0 / 86400.0);
}

TEST(DateSerials, NegativeSerialsCountDaysBackAndTimeForward) {
    // The whole part -1 gives 29 December, and the fraction counts forward from midnight whatever
    // the sign, so .25 is 06:00. Rounding down to -2 would give 28 December 18:00 instead.
    DateParts parts = SplitDateSerial(-1.25);
    EXPECT_EQ(parts.year, 1899);
    EXPECT_EQ(parts.month, 12);
    EXPECT_EQ(parts.day, 29);
    EXPECT_EQ(parts.hour, 6);
    EXPECT_EQ(parts.minute, 0);
    EXPECT_DOUBLE_EQ(JoinDateParts(parts), -1.25);
    EXPECT_DOUBLE_EQ(JoinDateParts({1899, 12, 30, 18, 0, 0}), 0.75);
    // For a date before day zero the time is subtracted: noon turns -328716 into -328716.5.
    EXPECT_DOUBLE_EQ(JoinDateParts({1000, 1, 1, 12, 0, 0}), -328716.5);
}

TEST(DateSerials, SplitRoundsToTheSecondAndCarriesIntoTheNextDay) {
    // 36526 is 1 January 2000. The time rounds to 86400 seconds, a full day, so the result must be
    // midnight of 2 January and not hour 24.
    DateParts almostMidnight = SplitDateSerial(36526.0 + 86399.9999 / 86400.0);
    EXPECT_EQ(almostMidnight.day, 2);
    EXPECT_EQ(almostMidnight.hour, 0);
    // The carry also goes forward on the negative side, from 29 to 30 December 1899, which is from
    // day -1 to day 0.
    DateParts negativeCarry = SplitDateSerial(-1.0 - 86399.9999 / 86400.0);
    EXPECT_EQ(negativeCarry.day, 30);
    EXPECT_EQ(negativeCarry.hour, 0);
    // Every whole second of a day survives a split and a join.
    for (int second = 0; second < 86400; second += 61) {
        double serial = 45292.0 + second / 86400.0;
        DateParts parts = SplitDateSerial(serial);
        EXPECT_EQ(parts.hour * 3600 + parts.minute * 60 + parts.second, second);
        // 1e-9 of a day is less than a ten-thousandth of a second.
        EXPECT_NEAR(JoinDateParts(parts), serial, 1e-9);
    }
}

TEST(FormatDate, PatternsOfDayMonthYearAndTime) {
    double serial = DateSerial(2024, 3, 5) + TimeSerial(14, 7, 9);
    struct Case {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"dd/mm/yy hh:nn:ss", "05/03/24 14:07:09"},
        {"yyyy-mm-dd", "2024-03-05"},
        {"d/m/yyyy h:n:s", "5/3/2024 14:7:9"},
        {"dddd d mmmm yyyy", "Tuesday 5 March 2024"},
        {"ddd dd-mmm-yy", "Tue 05-Mar-24"},
        {"hh:mm", "14:07"},
        {"mm:ss", "07:09"},
        {"h:nn AM/PM", "2:07 PM"},
        {"h:nn am/pm", "2:07 pm"},
        {"h a/p", "2 p"},
        {"yyyymmdd\\THHnn", "20240305T1407"},
        {"\"Day \"y", "Day 65"},
        {"q w", "1 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDate(serial, c.pattern), c.text) << c.pattern;
    EXPECT_EQ(FormatDate(0, "h:nn AM/PM"), "12:00 AM");
    EXPECT_EQ(FormatDate(-1.25, "dd/mm/yyyy hh:nn"), "29/12/1899 06:00");
    EXPECT_EQ(FormatDate(DateSerial(1000, 1, 1), "d mmm yyyy"), "1 Jan 1000");
}

TEST(FormatDate, GeneralFormLeavesOutAnEmptyDateOrTime) {
    EXPECT_EQ(FormatGeneralDate(DateSerial(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(FormatGeneralDate(0.25), "06:00:00");
    // When both parts are zero the time is written, so the text is not empty; NaN is treated like
    // zero.
    EXPECT_EQ(FormatGeneralDate(0), "00:00:00");
    EXPECT_EQ(FormatGeneralDate(-1.25), "29/12/1899 06:00:00");
    EXPECT_EQ(FormatGeneralDate(std::nan("")), "00:00:00");
}

TEST(ParseDateText, ReadsDatesTimesAndBoth) {
    struct Case {
        const char* text;
        double serial;
    } cases[] = {
        {"30/12/1899", 0},
        {"01/01/1900", 2},
        {"1/1/1000", -328716},
        {"29/12/1899 06:00", -1.25},
        {"2024-03-05", 45356},
        {"2024-03-05 14:07:09", 45356 + (14 * 3600 + 7 * 60 + 9) / 86400.0},
        {"2024-03-05T14:07:09", 45356 + (14 * 3600 + 7 * 60 + 9) / 86400.0},
        {"2024-03-05 00:00:00.500", 45356 + 0.5 / 86400.0},
        {" 05.03.2024 ", 45356},
        {"5-Mar-2024", 45356},
        {"5 March 2024", 45356},
        {"Mar 5, 2024", 45356},
        {"05/03/24", 45356},
        {"05/03/30", DateSerial(1930, 3, 5)},
        {"06:00", 0.25},
        {"6:00:00 PM", 0.75},
        {"12:30 am", 0.5 / 24},
        {"29/02/2000", 36585},
    };
    for (const Case& c : cases) EXPECT_NEAR(ParseDateText(c.text), c.serial, 1e-9) << c.text;
}

TEST(ParseDateText, RefusesTextsThatAreNotDates) {
    // Unlike DateSerial, the parser doesn't carry: day 0, month 13 and 31 February are errors. A
    // date without a year and a bare number are refused too.
    for (const char* bad :
         {"", "abc", "31/02/2024", "29/02/1900", "13/13/2024", "1/1", "2024-03-05 25:00", "10:60",
          "10:00 XM", "13:00 PM", "1/1/2024 junk", "12", "1/Foo/2024", "1/1/99999", "0/1/2024"}) {
        try {
            ParseDateText(bad);
            ADD_FAILURE() << "accepted \"" << bad << '"';
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), err::kTypeMismatch) << bad;
        }
    }
}

TEST(ParseDateText, ReadsBackTheGeneralForm) {
    // The values cover both parts empty, a time alone, a date alone, times on negative days and
    // the last day of 9999.
    for (double serial : {0.0, 0.25, -1.25, 45356.0, 45356.5, -328716.75, 2958465.0}) {
        EXPECT_NEAR(ParseDateText(FormatGeneralDate(serial)), serial, 1e-9) << serial;
    }
}

}  // namespace
}  // namespace cv
