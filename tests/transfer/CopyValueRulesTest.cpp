/*
 * Pins down the value a field receives when it is copied and the fallback for a failed copy. The
 * first test runs a table of inputs through CopyValueFor; the second asks CopyFailureDefault and
 * CopyTypeDefault directly. A missing date is expected as text, not as a Date value.
 */
#include <gtest/gtest.h>

#include "platform/ado/DataTypes.h"
#include "platform/variant/Conversions.h"
#include "transfer/CopyValueRules.h"

namespace cv {
namespace {

using namespace ado::type;

// The placeholder dates match exactly: 1 January 1000 at midnight and the zero date become
// 01/01/1900, but the former plus 0.5, noon that day, is kept. Text defaults depend on the field
// name regardless of case, so an empty "sheetno" gives "00" while TITLE stays empty.
TEST(CopyValueRules, MissingValuesBecomeTheTypeDefault) {
    const Variant noDate("01/01/1900");
    const Variant null = Variant::Null();
    struct Case {
        Variant in;
        int type;
        const char* field;
        Variant out;
    } cases[] = {
        {null, kDate, "DRAWN", noDate},
        {Variant(), kDate, "DRAWN", noDate},
        {Variant(Date{DateSerial(1000, 1, 1)}), kDate, "DRAWN", noDate},
        {Variant(Date{0.0}), kDate, "DRAWN", noDate},
        {Variant(Date{DateSerial(2004, 3, 2)}), kDate, "DRAWN", Variant(Date{DateSerial(2004, 3, 2)})},
        {Variant(Date{DateSerial(1000, 1, 1) + 0.5}), kDate, "DRAWN", Variant(Date{DateSerial(1000, 1, 1) + 0.5})},
        {null, kDBTimeStamp, "AT", noDate},
        {null, kVarWChar, "SHEETNO", Variant("00")},
        {Variant(""), kVarWChar, "sheetno", Variant("00")},
        {Variant(""), kVarWChar, "RevDescription", Variant("0")},
        {null, kVarWChar, "TITLE", Variant("")},
        {Variant("A1"), kVarWChar, "SHEETNO", Variant("A1")},
        {null, kLongVarWChar, "SHEETNO", Variant("")},  // Memo is not among the text types
        {null, kInteger, "QTY", Variant(int32_t{0})},
        {null, kBoolean, "DONE", Variant(int32_t{0})},
        {null, kDouble, "WEIGHT", Variant(int32_t{0})},
        {null, kCurrency, "PRICE", Variant("")},
        {Variant(int32_t{0}), kInteger, "QTY", Variant(int32_t{0})},
        {Variant(Currency{50000}), kCurrency, "PRICE", Variant(Currency{50000})},
    };
    for (const Case& c : cases) EXPECT_EQ(CopyValueFor(c.in, c.type, c.field), c.out) << c.field << " " << c.type;
}

TEST(CopyValueRules, FailureDefaultsGiveTextsNoException) {
    EXPECT_EQ(CopyFailureDefault(kVarWChar), Variant(""));
    EXPECT_EQ(CopyFailureDefault(kChar), Variant(""));
    EXPECT_EQ(CopyFailureDefault(kSmallInt), Variant(int32_t{0}));
    EXPECT_EQ(CopyFailureDefault(kDBDate), Variant("01/01/1900"));
    EXPECT_EQ(CopyFailureDefault(kCurrency), Variant(""));
    // The type default takes the field name and gives "00" here; the failure default knows only
    // the type, so text falls back to "".
    EXPECT_EQ(CopyTypeDefault(kWChar, "SHEETNO"), Variant("00"));
}

}  // namespace
}  // namespace cv
