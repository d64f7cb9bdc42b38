/*
 * Chooses what a copy writes in place of a source value, from the column's ADO type and, for some
 * text types, its field name. A copy can work out the type default once per field and pass it with
 * each value to CopyValueRef, which hands back a reference; CopyValueFor does both steps for a
 * single value.
 */
#include "transfer/CopyValueRules.h"

#include "platform/TextCase.h"
#include "platform/ado/DataTypes.h"
#include "platform/variant/Conversions.h"

namespace cv {

namespace {

constexpr const char* kNoDate = "01/01/1900";

bool IsNumberType(int adoType) {
    using namespace ado::type;
    return adoType == kSmallInt || adoType == kInteger || adoType == kSingle || adoType == kDouble ||
           adoType == kBoolean;
}

// The variant and text types whose missing values get text defaults (Memo is not among them).
bool IsDefaultTextType(int adoType) {
    using namespace ado::type;
    return adoType == kVariant || adoType == kChar || adoType == kWChar || adoType == kVarChar ||
           adoType == kLongVarChar || adoType == kVarWChar;
}

// Text of blanks alone is not missing; the type is tested before the text is read.
bool IsMissing(const Variant& value) {
    return value.IsNull() || value.IsEmpty() ||
           (value.type() == Variant::Type::String && value.Get<std::string>().empty());
}

}  // namespace

Variant CopyTypeDefault(int adoType, std::string_view fieldName) {
    if (IsNumberType(adoType)) return Variant(int32_t{0});
    if (ado::IsDateType(adoType)) return Variant(kNoDate);
    if (IsDefaultTextType(adoType)) {
        // The name counts only for the types above: a Memo field called SHEETNO still gets the
        // empty text.
        if (EqualsNoCase(fieldName, "SHEETNO")) return Variant("00");
        if (EqualsNoCase(fieldName, "REVDESCRIPTION")) return Variant("0");
    }
    return Variant("");
}

Variant CopyFailureDefault(int adoType) {
    if (IsNumberType(adoType)) return Variant(int32_t{0});
    if (ado::IsDateType(adoType)) return Variant(kNoDate);
    return Variant("");
}

// The result may refer to either argument, so both must outlive its use.
const Variant& CopyValueRef(const Variant& value, int adoType, const Variant& typeDefault) {
    static const Variant noDate(kNoDate);
    if (adoType == ado::type::kDate) {
        if (IsMissing(value)) return noDate;
        if (value.type() == Variant::Type::Date) {
            static const double kOldNoDate = DateSerial(1000, 1, 1);
            const double serial = value.Get<Date>().serial;
            // The match is exact: serial 0.5, noon on the zero date, is written unchanged.
            if (serial == kOldNoDate || serial == 0.0) return noDate;
        }
        return value;
    }
    if (IsMissing(value)) return typeDefault;
    return value;
}

// Returns by value because the reference may point to the local default.
Variant CopyValueFor(const Variant& value, int adoType, std::string_view fieldName) {
    const Variant typeDefault = CopyTypeDefault(adoType, fieldName);
    return CopyValueRef(value, adoType, typeDefault);
}

}  // namespace cv
