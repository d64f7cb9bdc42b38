/*
 * Checks how a Variant keeps its type and how its conversion methods turn one stored value into
 * another type. Each test builds Variants directly, calls a conversion and compares the result, or
 * catches the error and compares its number. The same rules recur throughout: halves round to the
 * even neighbour, text must parse as a whole, Null raises an error, and Empty counts as zero.
 * Currency literals are scaled integers with four decimal places, so Currency{70000} stands for 7.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/variant/Conversions.h"
#include "platform/variant/Variant.h"
#include "support/ErrorNumberOf.h"

namespace cv {
namespace {

using testsupport::ErrorNumberOf;

TEST(Variant, KeepsTheTypeItWasGiven) {
    EXPECT_EQ(Variant().type(), Variant::Type::Empty);
    EXPECT_EQ(Variant::Null().type(), Variant::Type::Null);
    EXPECT_EQ(Variant(true).type(), Variant::Type::Boolean);
    EXPECT_EQ(Variant(uint8_t{7}).type(), Variant::Type::Byte);
    EXPECT_EQ(Variant(int16_t{7}).type(), Variant::Type::Integer);
    EXPECT_EQ(Variant(7).type(), Variant::Type::Long);
    EXPECT_EQ(Variant(7.0f).type(), Variant::Type::Single);
    EXPECT_EQ(Variant(7.0).type(), Variant::Type::Double);
    EXPECT_EQ(Variant(Currency{70000}).type(), Variant::Type::Currency);
    EXPECT_EQ(Variant(Date{7}).type(), Variant::Type::Date);
    EXPECT_EQ(Variant("7").type(), Variant::Type::String);
    EXPECT_EQ(Variant(Bytes{7}).type(), Variant::Type::Binary);
    EXPECT_TRUE(Variant(Currency{1}).IsNumeric());
    EXPECT_FALSE(Variant("1").IsNumeric());
    EXPECT_FALSE(Variant(Date{1}).IsNumeric());
    EXPECT_STREQ(TypeName(Variant(Bytes{}).type()), "Byte()");
    // Equality takes the type into account: a Long 1 and a Double 1 differ although their numbers
    // match.
    EXPECT_NE(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant("a"), Variant(std::string("a")));
}

TEST(Variant, TextConversionsUseTheStrictParse) {
    EXPECT_EQ(Variant("12").CInt(), 12);
    // Halves go to the even neighbour, so 2.5 becomes 2 here while 3.5 becomes 4 in the next
    // check. The blanks around the number are accepted.
    EXPECT_EQ(Variant(" 2.5 ").CInt(), 2);
    EXPECT_EQ(Variant("3.5").CLng(), 4);
    EXPECT_DOUBLE_EQ(Variant("-1.25E2").CDbl(), -125);
    EXPECT_FLOAT_EQ(Variant("0.1").CSng(), 0.1f);
    EXPECT_EQ(Variant("255").CByte(), 255);
    EXPECT_EQ(Variant("0.1").CCur(), Currency{1000});
    EXPECT_TRUE(Variant("true").CBool());
    EXPECT_FALSE(Variant("0").CBool());
    // Serial 0 is 30/12/1899. The day before has whole part -1, and the time is added as a
    // magnitude, so 06:00 gives -1.25 and not -0.75.
    EXPECT_DOUBLE_EQ(Variant("29/12/1899 06:00").CDate().serial, -1.25);
    // Trailing letters, empty text, a comma and a plain word each fail as a type mismatch in all
    // five conversions. No leading number is salvaged from "12abc".
    for (const char* text : {"12abc", "", "1,5", "maybe"}) {
        EXPECT_EQ(ErrorNumberOf([&] { Variant(text).CDbl(); }), err::kTypeMismatch) << text;
        EXPECT_EQ(ErrorNumberOf([&] { Variant(text).CInt(); }), err::kTypeMismatch) << text;
        EXPECT_EQ(ErrorNumberOf([&] { Variant(text).CBool(); }), err::kTypeMismatch) << text;
        EXPECT_EQ(ErrorNumberOf([&] { Variant(text).CCur(); }), err::kTypeMismatch) << text;
        EXPECT_EQ(ErrorNumberOf([&] { Variant(text).CDate(); }), err::kTypeMismatch) << text;
    }
}

TEST(Variant, NumbersThatDoNotFitOverflow) {
    // The range check applies to the rounded number: 32767.5 rounds to 32768, one past the Integer
    // limit. In the same way 255.5 becomes 256 and overflows a Byte, while 254.5 rounds to the
    // even 254 and fits.
    EXPECT_EQ(ErrorNumberOf([] { Variant(32767.5).CInt(); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { Variant("40000").CInt(); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { Variant(-1).CByte(); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { Variant(255.5).CByte(); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { Variant(1e300).CSng(); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { Variant(1e300).CCur(); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { Variant(3e6).CDate(); }), err::kOverflow);
    EXPECT_EQ(ErrorNumberOf([] { Variant(Currency{INT64_MAX}).CLng(); }), err::kOverflow);
    EXPECT_EQ(Variant(254.5).CByte(), 254);
}

TEST(Variant, NullRaisesInvalidUseOfNullAndEmptyIsZero) {
    Variant null = Variant::Null();
    // Runs one conversion and requires a ComError with both the number and the text. A call that
    // returns normally is recorded as a failure, so a missing error cannot pass unnoticed.
    auto expectNull = [](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), 94);
            EXPECT_EQ(e.Description(), "Invalid use of Null");
        }
    };
    expectNull([&] { null.CBool(); });
    expectNull([&] { null.CByte(); });
    expectNull([&] { null.CInt(); });
    expectNull([&] { null.CLng(); });
    expectNull([&] { null.CSng(); });
    expectNull([&] { null.CDbl(); });
    expectNull([&] { null.CCur(); });
    expectNull([&] { null.CDate(); });
    expectNull([&] { null.CStr(); });

    Variant empty;
    EXPECT_FALSE(empty.CBool());
    EXPECT_EQ(empty.CInt(), 0);
    EXPECT_EQ(empty.CCur(), Currency{0});
    EXPECT_EQ(empty.CDate(), Date{0});
    EXPECT_EQ(empty.CStr(), "");
}

TEST(Variant, TruthValuesAreMinusOneAndZero) {
    EXPECT_EQ(Variant(true).CInt(), -1);
    EXPECT_EQ(Variant(true).CLng(), -1);
    EXPECT_DOUBLE_EQ(Variant(true).CDbl(), -1);
    EXPECT_EQ(Variant(true).CCur(), Currency{-10000});
    // True converts to 255, the byte pattern of -1, although a Long -1 overflows in CByte.
    EXPECT_EQ(Variant(true).CByte(), 255);
    EXPECT_EQ(Variant(false).CInt(), 0);
    EXPECT_TRUE(Variant(-1).CBool());
    // Only an exact zero is False. Rounding 0.001 to a whole number first would give the wrong
    // answer.
    EXPECT_TRUE(Variant(0.001).CBool());
    EXPECT_FALSE(Variant(Currency{0}).CBool());
    EXPECT_EQ(Variant(true).CStr(), "True");
    EXPECT_EQ(Variant(false).CStr(), "False");
}

TEST(Variant, ValuesBecomeText) {
    // A date prints its time only when the serial has a fraction: adding 0.5 yields 12:00:00, and
    // the whole serial prints the day alone.
    struct Case {
        Variant value;
        const char* text;
    } cases[] = {
        {Variant(uint8_t{200}), "200"},
        {Variant(int16_t{-5}), "-5"},
        {Variant(123456), "123456"},
        {Variant(0.1f), "0.1"},
        {Variant(2.5), "2.5"},
        {Variant(1e20), "1E+20"},
        {Variant(Currency{-12345}), "-1.2345"},
        {Variant(Date{DateSerial(2024, 3, 5) + 0.5}), "05/03/2024 12:00:00"},
        {Variant(Date{DateSerial(2024, 3, 5)}), "05/03/2024"},
        {Variant("héllo"), "héllo"},
        {Variant(Bytes{'a', 'b'}), "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.CStr(), c.text) << TypeName(c.value.type());
}

TEST(Variant, CurrencyConvertsExactly) {
    EXPECT_EQ(Variant(Currency{25000}).CInt(), 2);
    EXPECT_EQ(Variant(Currency{35000}).CLng(), 4);
    EXPECT_EQ(Variant(Currency{-25000}).CLng(), -2);
    // -3.5001 lies just past the half, so it rounds to -4, whereas the exact half -2.5 above goes
    // to the even -2.
    EXPECT_EQ(Variant(Currency{-35001}).CLng(), -4);
    EXPECT_EQ(Variant(1.23456).CCur(), Currency{12346});
    EXPECT_EQ(Variant(2.5).CCur(), Currency{25000});
    EXPECT_EQ(Variant(int16_t{-3}).CCur(), Currency{-30000});
    // This is the largest Currency, 9223372036854775807 in ten-thousandths. A Double cannot hold
    // that many digits, so a parse that went through one would miss the last places.
    EXPECT_EQ(Variant("922337203685477.5807").CCur(), Currency{INT64_MAX});
    EXPECT_DOUBLE_EQ(Variant(Currency{15000}).CDbl(), 1.5);
}

TEST(Variant, DatesAreSerials) {
    EXPECT_DOUBLE_EQ(Variant(Date{-1.25}).CDbl(), -1.25);
    EXPECT_EQ(Variant(2).CDate(), Date{2});
    EXPECT_EQ(Variant(true).CDate(), Date{-1});
    EXPECT_EQ(Variant(Date{45356.6}).CLng(), 45357);
    EXPECT_EQ(ErrorNumberOf([] { Variant(Bytes{1}).CDate(); }), err::kTypeMismatch);
    EXPECT_EQ(ErrorNumberOf([] { Variant(Bytes{1}).CDbl(); }), err::kTypeMismatch);
}

}  // namespace
}  // namespace cv
