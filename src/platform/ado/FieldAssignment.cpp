#include "platform/ado/FieldAssignment.h"

#include <cmath>
#include <string>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"

namespace cv::ado {

namespace {

[[noreturn]] void DoesNotFit() {
    throw ComError(err::kErrorsOccurred, "Multiple-step operation generated errors. Check each status value.");
}

[[noreturn]] void BreaksRule(const ColumnInfo& column, const std::string& what) {
    throw ComError(err::kIntegrityViolation, "The value of field '" + column.name + "' " + what + ".");
}

// Characters of a UTF-8 text (what a defined size counts).
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// SQL Server's datetime holds 1 January 1753 to 31 December 9999; Jet's dates 1 January 100 on.
constexpr double kFirstTimeStamp = -53690.0;  // 1753-01-01
constexpr double kFirstJetDate = -657434.0;   // 0100-01-01
constexpr double kLastDate = 2958465.999988426;  // 9999-12-31 23:59:59

Variant Convert(const Variant& value, const ColumnInfo& column) {
    switch (column.type) {
        case type::kUnsignedTinyInt:
            return value.CByte();
        case type::kSmallInt:
            return value.CInt();
        case type::kInteger:
            return value.CLng();
        case type::kBigInt: {
            double d = value.CDbl();
            if (std::fabs(d) > 9.2e18) DoesNotFit();
            return std::nearbyint(d);
        }
        case type::kSingle:
            return value.CSng();
        case type::kDouble:
        case type::kNumeric:
        case type::kDecimal:
            return value.CDbl();
        case type::kCurrency:
            return value.CCur();
        case type::kBoolean:
            return value.CBool();
        case type::kDate:
        case type::kDBDate:
        case type::kDBTime:
        case type::kDBTimeStamp: {
            Date date = value.CDate();
            double first = column.type == type::kDate ? kFirstJetDate : kFirstTimeStamp;
            if (date.serial < first || date.serial > kLastDate) DoesNotFit();
            return date;
        }
        default:
            break;
    }
    if (IsBinaryType(column.type)) {
        if (value.type() == Variant::Type::Binary) return value;
        std::string text = value.CStr();
        return Bytes(text.begin(), text.end());
    }
    std::string text = value.CStr();
    if (IsTextType(column.type) && !IsLongTextType(column.type) && column.definedSize > 0 &&
        CharacterCount(text) > static_cast<size_t>(column.definedSize))
        DoesNotFit();
    return text;
}

}  // namespace

void CheckColumnRules(const Variant& value, const ColumnInfo& column, bool assigned) {
    const bool missing = value.IsNull() || value.IsEmpty();
    if (missing && !column.nullable && !(column.autoIncrement && !assigned))
        BreaksRule(column, "cannot be Null (the field is required)");
    if (!missing && value.type() == Variant::Type::String && value.Get<std::string>().empty() &&
        IsTextType(column.type) && column.allowZeroLength.has_value() && !*column.allowZeroLength)
        BreaksRule(column, "cannot be a zero-length string");
}

Variant ConvertForField(const Variant& value, const ColumnInfo& column) {
    if (value.IsNull() || value.IsEmpty()) {
        CheckColumnRules(value, column, true);
        return Variant::Null();
    }
    Variant converted;
    try {
        converted = Convert(value, column);
    } catch (const ComError& error) {
        if (error.Number() == err::kIntegrityViolation) throw;
        DoesNotFit();
    }
    CheckColumnRules(converted, column, true);
    return converted;
}

}  // namespace cv::ado
