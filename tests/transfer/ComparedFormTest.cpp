#include <gtest/gtest.h>

#include "platform/ado/DataTypes.h"
#include "transfer/ComparedForm.h"
#include "transfer/CopiedValue.h"

namespace cv {
namespace {

std::string FormOf(const Variant& value, int columnType) {
    std::string form;
    AppendComparedForm(form, value, columnType);
    return form;
}

// A table compared as a set of rows finds its rows by these forms, and one matched by key compares
// values with SameStoredValue: both must take the same values for one.
TEST(ComparedForm, TakesForOneWhatTheValueComparisonTakesForOne) {
    namespace t = ado::type;
    const double day = 38048.0;  // 2 March 2004
    struct Case {
        Variant written;
        Variant stored;
        int columnType;
        bool same;
    } cases[] = {
        {Variant::Null(), Variant(), t::kVarWChar, true},
        {Variant::Null(), Variant(""), t::kVarWChar, false},
        {Variant("abc"), Variant("abc"), t::kVarWChar, true},
        {Variant("abc"), Variant("ABC"), t::kVarWChar, false},
        {Variant("ab"), Variant("ab "), t::kVarWChar, false},
        {Variant(1.5), Variant(1.5), t::kDouble, true},
        {Variant(1.5), Variant(1.25), t::kDouble, false},
        {Variant(-0.0), Variant(0.0), t::kDouble, true},
        {Variant(int32_t{7}), Variant(7.0), t::kInteger, true},
        {Variant(0.1), Variant(0.1f), t::kSingle, true},
        {Variant(int16_t{-1}), Variant(true), t::kBoolean, true},
        {Variant(int16_t{0}), Variant(true), t::kBoolean, false},
        {Variant(Date{day + 10.0 / 86400}), Variant(Date{day + 10.3 / 86400}), t::kDate, true},
        {Variant(Date{day + 10.0 / 86400}), Variant(Date{day + 12.0 / 86400}), t::kDate, false},
        {Variant(Date{day}), Variant(Date{day}), t::kDBTimeStamp, true},
    };
    for (const Case& c : cases) {
        const auto text = [](const Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string("Null") : v.CStr(); };
        SCOPED_TRACE(text(c.written) + " / " + text(c.stored) + " in type " + std::to_string(c.columnType));
        EXPECT_EQ(SameStoredValue(c.written, c.stored), c.same);
        EXPECT_EQ(FormOf(c.written, c.columnType) == FormOf(c.stored, c.columnType), c.same);
    }
    // Forms carry their own lengths: the columns of a row cannot run into each other.
    EXPECT_NE(FormOf(Variant("ab"), t::kVarWChar) + FormOf(Variant("c"), t::kVarWChar),
              FormOf(Variant("a"), t::kVarWChar) + FormOf(Variant("bc"), t::kVarWChar));
}

}  // namespace
}  // namespace cv
