/*
 * Checks how a value is converted to a column's type or refused, first through the free conversion
 * functions and then through a Field. A table of values and columns is run through the copying,
 * the moving and the throwing form, which must give the same verdict. A refusal comes back as a
 * Refusal from the first two and as a ComError number from the third. In each form that reports, a
 * refused value must leave the destination as it was.
 */
#include <gtest/gtest.h>

#include "platform/ErrorNumbers.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/Field.h"
#include "platform/ado/FieldAssignment.h"

namespace cv::ado::test {
namespace {

// Builds the least a conversion needs to know of a column. The defaults describe a nullable column
// with no stated size, so a case spells out only what it tests.
ColumnInfo Column(int adoType, int32_t size = 0, bool nullable = true) {
    ColumnInfo c;
    c.name = "F";
    c.type = adoType;
    c.definedSize = size;
    c.nullable = nullable;
    return c;
}

// The assignment that reports refusals, the one that takes the value over and the one that raises
// them agree, value for value; a refused value is left to the caller untouched.
TEST(FieldAssignment, ReportedAndRaisedRefusalsAgree) {
    struct Case {
        Variant value;
        ColumnInfo column;
        Refusal expected;
    };
    // Text sizes count characters, not bytes: "abcdé" is five characters but six bytes in UTF-8,
    // and fits a size of 5. A number is measured by its text, so 12345 fits and 123456 does not.
    // 70000 fits a Long but not a SmallInt, whose limit is 32767. An empty text is refused even by
    // a nullable column; it does not turn into Null.
    const Case cases[] = {
        {Variant(""), Column(type::kCurrency), Refusal::DoesNotFit},
        {Variant(""), Column(type::kDBTimeStamp), Refusal::DoesNotFit},
        {Variant(""), Column(type::kSmallInt), Refusal::DoesNotFit},
        {Variant(""), Column(type::kBoolean), Refusal::DoesNotFit},
        {Variant(""), Column(type::kVarChar, 5), Refusal::None},
        {Variant("abcdef"), Column(type::kVarChar, 5), Refusal::DoesNotFit},
        {Variant("abcdé"), Column(type::kVarChar, 5), Refusal::None},
        {Variant(int32_t{12345}), Column(type::kVarChar, 5), Refusal::None},
        {Variant(int32_t{123456}), Column(type::kVarChar, 5), Refusal::DoesNotFit},
        {Variant(Date{-60000.0}), Column(type::kDBTimeStamp), Refusal::DoesNotFit},  // before 1753
        {Variant(Date{-60000.0}), Column(type::kDate), Refusal::None},
        {Variant(Date{38048.0}), Column(type::kDBTimeStamp), Refusal::None},
        {Variant(int32_t{70000}), Column(type::kInteger), Refusal::None},
        {Variant(int32_t{7}), Column(type::kInteger, 0, false), Refusal::None},
        {Variant("01/01/1900"), Column(type::kDBTimeStamp), Refusal::None},
        {Variant("x"), Column(type::kInteger), Refusal::DoesNotFit},
        {Variant(int32_t{70000}), Column(type::kSmallInt), Refusal::DoesNotFit},
        {Variant::Null(), Column(type::kCurrency, 0, false), Refusal::BreaksRule},
        {Variant::Null(), Column(type::kCurrency), Refusal::None},
    };
    for (const Case& c : cases) {
        // Null is named by hand, so the trace does not depend on converting it to text.
        SCOPED_TRACE(c.value.IsNull() ? std::string("Null") : c.value.CStr());
        Variant out("unchanged");
        EXPECT_EQ(TryConvertForField(c.value, c.column, out), c.expected);
        int32_t raised = 0;
        try {
            ConvertForField(c.value, c.column);
        } catch (const ComError& error) {
            raised = error.Number();
        }
        const int32_t expected = c.expected == Refusal::None         ? 0
                                 : c.expected == Refusal::DoesNotFit ? err::kErrorsOccurred
                                                                     : err::kIntegrityViolation;
        EXPECT_EQ(raised, expected);
        if (c.expected != Refusal::None) {
            EXPECT_EQ(out, Variant("unchanged"));
        }
        // The table is const, so the overload that takes the value over needs a copy of its own to
        // move from.
        Variant given = c.value;
        Variant taken("unchanged");
        EXPECT_EQ(TryConvertForField(std::move(given), c.column, taken), c.expected);
        EXPECT_EQ(taken, out);
        // Checked only after a refusal; once a value is accepted, what remains in the moved-from
        // variant is not specified here.
        if (c.expected != Refusal::None) {
            EXPECT_EQ(given, c.value);
        }
    }
}

// Assignment turns down an empty text for numbers and dates without asking the conversions, on
// the ground that every one of them refuses it.
TEST(FieldAssignment, EveryNumberAndDateConversionRefusesTheEmptyText) {
    const Variant empty("");
    EXPECT_THROW(empty.CByte(), ComError);
    EXPECT_THROW(empty.CInt(), ComError);
    EXPECT_THROW(empty.CLng(), ComError);
    EXPECT_THROW(empty.CSng(), ComError);
    EXPECT_THROW(empty.CDbl(), ComError);
    EXPECT_THROW(empty.CCur(), ComError);
    EXPECT_THROW(empty.CBool(), ComError);
    EXPECT_THROW(empty.CDate(), ComError);
}

TEST(FieldAssignment, ARefusedValueLeavesTheFieldAsItWas) {
    Field field(Column(type::kVarChar, 3));
    EXPECT_EQ(field.TrySetValue(Variant("abc")), Refusal::None);
    EXPECT_TRUE(field.Assigned());
    EXPECT_EQ(field.TrySetValue(Variant("abcd")), Refusal::DoesNotFit);
    EXPECT_EQ(field.Value(), Variant("abc"));
}

}  // namespace
}  // namespace cv::ado::test
