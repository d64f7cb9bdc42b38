/*
 * Works out what the copy stores for a source value and whether a stored value counts as the same.
 * CopiedColumnFor fixes a column's two defaults once; CopiedValue tries the value and, when the
 * field refuses it, a single fallback. SameStoredValue then compares across types, since the two
 * sides may hold one value in different types.
 */
#include "transfer/CopiedValue.h"

#include <cmath>

#include "platform/ComError.h"
#include "platform/ado/FieldAssignment.h"
#include "transfer/CopyValueRules.h"

namespace cv {

namespace {

bool IsMissing(const Variant& value) { return value.IsNull() || value.IsEmpty(); }

// Date serials count days, so half a second is about 0.0000058.
constexpr double kHalfSecond = 0.5 / 86400.0;

}  // namespace

CopiedColumn CopiedColumnFor(int sourceType, std::string_view fieldName) {
    return CopiedColumn{sourceType, CopyTypeDefault(sourceType, fieldName), CopyFailureDefault(sourceType)};
}

std::optional<Variant> CopiedValue(const Variant& sourceValue, const CopiedColumn& column,
                                   const ado::ColumnInfo& destination) {
    static const Variant emptyText("");
    const Variant& value = CopyValueRef(sourceValue, column.sourceType, column.typeDefault);
    Variant written;
    const ado::Refusal refusal = ado::TryConvertForField(value, destination, written);
    if (refusal == ado::Refusal::None) return written;
    const Variant& second = refusal == ado::Refusal::DoesNotFit ? emptyText : column.failureDefault;
    // A fallback equal to the value just refused would be refused again, so the field is left
    // unassigned.
    if (second == value) return std::nullopt;
    if (ado::TryConvertForField(second, destination, written) == ado::Refusal::None) return written;
    return std::nullopt;
}

bool SameStoredValue(const Variant& written, const Variant& stored) {
    using Type = Variant::Type;
    if (IsMissing(written) || IsMissing(stored)) return IsMissing(written) && IsMissing(stored);
    try {
        if (written.type() == Type::String && stored.type() == Type::String)
            return written.Get<std::string>() == stored.Get<std::string>();
        // Tested before the numbers, so that a date against another type also gets the half-second
        // tolerance.
        if (written.type() == Type::Date || stored.type() == Type::Date)
            return std::fabs(written.CDate().serial - stored.CDate().serial) < kHalfSecond;
        if (written.IsNumeric() && stored.IsNumeric()) {
            // The coarser type decides: a Boolean compares by truth, then a Single by single
            // precision. As doubles, 0.1 and its Single form would differ.
            if (written.type() == Type::Boolean || stored.type() == Type::Boolean) return written.CBool() == stored.CBool();
            if (written.type() == Type::Single || stored.type() == Type::Single) return written.CSng() == stored.CSng();
            return written.CDbl() == stored.CDbl();
        }
        if (written.type() == stored.type()) return written == stored;
        return written.CStr() == stored.CStr();
    } catch (const ComError&) {
        return false;  // a value of one side that the other's type cannot hold is not the same value
    }
}

}  // namespace cv
