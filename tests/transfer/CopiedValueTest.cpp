/*
 * Checks, without opening a database, which value a source field yields for a target column and
 * when two values count as the same stored value. Both tests walk a table of cases, and the first
 * relies on the comparison that the second pins down, so a failure in the second casts doubt on
 * the first.
 */
#include <gtest/gtest.h>

#include "platform/ado/DataTypes.h"
#include "platform/variant/Conversions.h"
#include "transfer/CopiedValue.h"

namespace cv {
namespace {

// The defaults describe a permissive column, so a case spells out only the limits it depends on.
ado::ColumnInfo Column(int type, int32_t size = 0, bool nullable = true, bool zeroLength = true) {
    ado::ColumnInfo column;
    column.type = type;
    column.definedSize = size;
    column.nullable = nullable;
    column.allowZeroLength = zeroLength;
    return column;
}

TEST(CopiedValue, FollowsTheCopyRulesThenTheTargetFieldAssignment) {
    using namespace ado::type;
    const Variant noDate(Date{DateSerial(1900, 1, 1)});
    struct Case {
        const char* name;
        Variant source;
        // Passed separately because a Null carries no type of its own: Null gives 1 January 1900
        // as kDate but 0 as kInteger.
        int sourceType;
        const char* field;
        ado::ColumnInfo target;
        // Holds no value when the field must be left unassigned, which differs from assigning
        // Null.
        std::optional<Variant> written;
    } cases[] = {
        {"a missing date", Variant::Null(), kDate, "DOCDATE", Column(kDate, 0, false), noDate},
        {"the old no-date", Variant(Date{DateSerial(1000, 1, 1)}), kDate, "DOCDATE", Column(kDate), noDate},
        {"a date kept", Variant(Date{DateSerial(2004, 3, 2)}), kDate, "DOCDATE", Column(kDate),
         Variant(Date{DateSerial(2004, 3, 2)})},
        {"an empty SHEETNO", Variant(""), kVarWChar, "sheetno", Column(kVarChar, 10), Variant("00")},
        {"a Null number", Variant::Null(), kInteger, "PAGES", Column(kInteger, 0, false), Variant(int32_t{0})},
        {"a text too long becomes empty", Variant("abcdefgh"), kVarWChar, "REVISION", Column(kVarChar, 5), Variant("")},
        {"a Yes/No into a small integer", Variant(true), kBoolean, "CHECKED", Column(kSmallInt), Variant(int16_t{-1})},
        // A Null currency becomes the empty text, which a MONEY column refuses twice: left unassigned.
        {"a Null currency", Variant::Null(), kCurrency, "PRICE", Column(kCurrency, 0, false), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Variant> written = CopiedValue(c.source, CopiedColumnFor(c.sourceType, c.field), c.target);
        // Stops the test on a mismatch, so both optionals are known to be filled before they are
        // dereferenced below.
        ASSERT_EQ(written.has_value(), c.written.has_value());
        if (written) {
            // Compares by meaning, not variant type: Variant(true) would also match the expected
            // int16_t -1.
            EXPECT_TRUE(SameStoredValue(*c.written, *written));
        }
    }
}

TEST(CopiedValue, StoredValuesCompareByWhatTheyMean) {
    // Dates count in days, so adding 0.3 / 86400 moves one by 0.3 seconds.
    const double day = DateSerial(2004, 3, 2);
    struct Case {
        Variant written;
        Variant stored;
        bool same;
    } cases[] = {
        {Variant::Null(), Variant(), true},
        {Variant(int32_t{0}), Variant::Null(), false},
        {Variant(int16_t{-1}), Variant(true), true},
        {Variant(int16_t{7}), Variant(7.0), true},
        {Variant(0.1f), Variant(static_cast<double>(0.1f)), true},
        {Variant(0.1), Variant(0.1000001), false},
        {Variant(Date{day}), Variant(Date{day + 0.3 / 86400}), true},  // a target that keeps whole seconds
        {Variant(Date{day}), Variant(Date{day + 2.0 / 86400}), false},
        {Variant("Title"), Variant("title"), false},
        {Variant("Title"), Variant("Title"), true},
    };
    // The index starts at 0, so "case 6" is the 0.3 second pair.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(SameStoredValue(cases[i].written, cases[i].stored), cases[i].same) << "case " << i;
}

}  // namespace
}  // namespace cv
