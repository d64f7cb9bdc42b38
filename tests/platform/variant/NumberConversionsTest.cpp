/*
 * Checks the conversions between text and numbers, in a lenient and a strict form. The lenient one
 * takes the number at the start of a text and gives 0 when there is none; the strict one accepts
 * the text as a whole or raises a type mismatch. Currency amounts are 64-bit integers counting
 * ten-thousandths, so their text is parsed without passing through a double. Rounding to integers,
 * truth words and number formatting follow, and values out of range raise an overflow error
 * throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/variant/Conversions.h"
#include "support/ErrorNumberOf.h"

namespace cv {
namespace {

using testsupport::ErrorNumberOf;

struct ValCase {
    const char* text;
    double expected;
};

TEST(Val, ReadsTheLeadingNumberAndIgnoresTheRest) {
    // Blanks, tabs and line ends are skipped even inside a number, so " 3 7 " is 37. D works like
    // E in an exponent, and an exponent without digits is ignored. Hex values that fit in 16 bits
    // are signed, so &HFFFF is -1 and &H8000 is -32768, while &H10000 is 65536; &HFFFFFFFF is -1
    // as a 32-bit value.
    const ValCase cases[] = {
        {"12abc", 12},      {" 3 7 ", 37},      {"&H1F", 31},    {"1.5.6", 1.5}, {"", 0},
        {"abc", 0},         {"-12.5", -12.5},   {"+4", 4},       {"\t1\n2", 12}, {"1e3", 1000},
        {"1D2", 100},       {"1E", 1},          {"2E-2x", 0.02}, {".5", 0.5},    {"-.", 0},
        {"5.", 5},          {"&O17", 15},       {"&h ff", 255},  {"&HFFFF", -1}, {"&H8000", -32768},
        {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&H", 0},       {"&X1", 0},     {"1,000", 1},
        {"12\r\n", 12},     {"--5", 0},         {"0x10", 0},     {"- 3", -3},    {"1 . 5", 1.5},
    };
    for (const ValCase& c : cases) {
        EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(Val, NumbersBeyondTheirRangeOverflow) {
    // This needs 33 bits, one more than the largest hex value accepted.
    EXPECT_EQ(ErrorNumberOf([] { Val("&H100000000"); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { Val("1E400"); }), err::kOverflow);
    // A value too small for a double becomes 0 without an error; overflow is reported at the large
    // end.
    EXPECT_EQ(Val("1E-400"), 0);
}

TEST(StrictNumberParse, AcceptsWholeNumbersOnly) {
    const ValCase good[] = {
        {"12", 12},   {" -3.25 ", -3.25}, {"+7", 7},   {"1E3", 1000}, {"2.5d-1", 0.25},
        {"&H1F", 31}, {"&HFFFF", -1},     {".5", 0.5}, {"5.", 5},     {"0", 0},
    };
    for (const ValCase& c : good) {
        ASSERT_TRUE(TryParseNumber(c.text).has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*TryParseNumber(c.text), c.expected) << c.text;
    }
    // Several of these are fine for Val, such as "12abc", "- 3" and "1E". Here blanks are allowed
    // around the number but not within it.
    for (const char* bad : {"12abc", "", " ", "1,000", "1.2.3", "- 3", "1E", "$5", "abc", "&H",
                            "&HG", "1 2", ".", "True"}) {
        EXPECT_FALSE(TryParseNumber(bad).has_value()) << '"' << bad << '"';
        // The same text is given to both forms: one returns an empty optional, the other raises
        // the error.
        EXPECT_EQ(ErrorNumberOf([&] { ParseNumber(bad); }), err::kTypeMismatch) << bad;
    }
}

TEST(CurrencyText, IsExactAndRoundsTheFifthDecimalHalfToEven) {
    struct Case {
        const char* text;
        int64_t scaled;
    } cases[] = {
        {"1.5", 15000},
        {"0.00005", 0},
        {"0.00015", 2},
        {"0.000151", 2},
        {"-0.00025", -2},
        {"-0.000250001", -3},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
        {"123456789012.3456", 1234567890123456},
        {"1E2", 1000000},
        {"1E-6", 0},
        {"&H10", 160000},
        {"0000000000000000000000000000001", 10000},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCurrencyText(c.text), c.scaled) << c.text;
    EXPECT_EQ(ErrorNumberOf([] { ParseCurrencyText("922337203685477.5808"); }), err::kOverflow);
    // Scaled, this is the largest amount plus one half. The tie goes to the even neighbour above,
    // which is already out of range.
    EXPECT_EQ(ErrorNumberOf([] { ParseCurrencyText("922337203685477.58075"); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { ParseCurrencyText("1E20"); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { ParseCurrencyText("1x"); }), err::kTypeMismatch);
}

TEST(Rounding, HalvesGoToEvenAndOutOfRangeOverflows) {
    struct Case {
        double value;
        int expected;
    } rows[] = {{2.5, 2},    {3.5, 4},    {-2.5, -2}, {-3.5, -4},       {0.5, 0},          {1.5, 2},
                {2.4999, 2}, {2.5001, 3}, {-0.4, 0},  {32767.4, 32767}, {-32768.5, -32768}};
    for (const Case& r : rows) {
        EXPECT_EQ(RoundToInteger(r.value), r.expected) << r.value;
        EXPECT_EQ(RoundToLong(r.value), r.expected) << r.value;
    }
    // The range is checked after rounding: 2147483647.4 rounds down to the largest Long, and
    // -2147483648.5 is a tie that goes to the even lower limit.
    EXPECT_EQ(RoundToLong(2147483647.4), 2147483647);
    EXPECT_EQ(RoundToLong(-2147483648.5), -2147483648);
    // 32767.5 rounds to 32768 and -32768.51 to -32769, both just outside. NaN counts as an
    // overflow as well.
    for (double tooBig : {32767.5, -32768.51, 1e10, double(NAN)}) {
        EXPECT_EQ(ErrorNumberOf([&] { RoundToInteger(tooBig); }), err::kOverflow) << tooBig;
    }
    for (double tooBig : {2147483647.5, -2147483648.51, 1e300, double(INFINITY)}) {
        EXPECT_EQ(ErrorNumberOf([&] { RoundToLong(tooBig); }), err::kOverflow) << tooBig;
    }
}

TEST(TruthText, WordsInAnyCaseOrNumbers) {
    EXPECT_TRUE(TextToBool("True"));
    EXPECT_TRUE(TextToBool(" tRUE "));
    EXPECT_FALSE(TextToBool("FALSE"));
    EXPECT_TRUE(TextToBool("-1"));
    EXPECT_TRUE(TextToBool("0.5"));
    EXPECT_FALSE(TextToBool("0"));
    // Words must match in full, so "T" and "Truee" fail; other text must be a strict number, where
    // anything but zero is true.
    for (const char* bad : {"yes", "", "Truee", "1x", "T"}) {
        EXPECT_EQ(ErrorNumberOf([&] { TextToBool(bad); }), err::kTypeMismatch) << bad;
    }
    EXPECT_STREQ(BoolToText(true), "True");
    EXPECT_STREQ(BoolToText(false), "False");
}

TEST(NumberText, WritesShortestFormsWithinTheSignificantDigits) {
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0.1 + 0.2, 15, "0.3"},       {1e15, 15, "1E+15"}, {123456789012345, 15, "123456789012345"},
        {0.000015, 15, "1.5E-05"},    {-0.0, 15, "0"},     {-2.5, 15, "-2.5"},
        {3.14159274f, 7, "3.141593"}, {100, 15, "100"},    {0.0001, 15, "0.0001"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.digits), c.text) << c.value;
    EXPECT_EQ(FormatCurrency(15000), "1.5");
    EXPECT_EQ(FormatCurrency(-1), "-0.0001");
    EXPECT_EQ(FormatCurrency(20000), "2");
    // The smallest amount has no positive counterpart in 64 bits, so the sign can't be handled by
    // simply negating the value.
    EXPECT_EQ(FormatCurrency(INT64_MIN), "-922337203685477.5808");
}

}  // namespace
}  // namespace cv
