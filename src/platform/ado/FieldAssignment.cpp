#include "platform/ado/FieldAssignment.h"

#include <cmath>
#include <optional>
#include <string>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"

namespace cv::ado {

namespace {

ComError DoesNotFitError() {
    return ComError(err::kErrorsOccurred, "Multiple-step operation generated errors. Check each status value.");
}

// Characters of a UTF-8 text (what a defined size counts).
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// Whether a text has more characters than size; a text of no more bytes than that cannot have.
bool TooLong(const std::string& text, int32_t size) {
    const auto limit = static_cast<size_t>(size);
    return text.size() > limit && CharacterCount(text) > limit;
}

// SQL Server's datetime holds 1 January 1753 to 31 December 9999; Jet's dates 1 January 100 on.
constexpr double kFirstTimeStamp = -53688.0;  // 1753-01-01
constexpr double kFirstJetDate = -657434.0;   // 0100-01-01
constexpr double kLastDate = 2958465.999988426;  // 9999-12-31 23:59:59

// The value converted for the column; nullopt when it does not fit. The Variant conversions raise
// when a value does not convert at all; the checks of this function itself do not.
std::optional<Variant> Convert(const Variant& value, const ColumnInfo& column) {
    switch (column.type) {
        case type::kUnsignedTinyInt:
            return Variant(value.CByte());
        case type::kSmallInt:
            return Variant(value.CInt());
        case type::kInteger:
            return Variant(value.CLng());
        case type::kBigInt: {
            double d = value.CDbl();
            if (std::fabs(d) > 9.2e18) return std::nullopt;
            return Variant(std::nearbyint(d));
        }
        case type::kSingle:
            return Variant(value.CSng());
        case type::kDouble:
        case type::kNumeric:
        case type::kDecimal:
            return Variant(value.CDbl());
        case type::kCurrency:
            return Variant(value.CCur());
        case type::kBoolean:
            return Variant(value.CBool());
        case type::kDate:
        case type::kDBDate:
        case type::kDBTime:
        case type::kDBTimeStamp: {
            Date date = value.CDate();
            double first = column.type == type::kDate ? kFirstJetDate : kFirstTimeStamp;
            if (date.serial < first || date.serial > kLastDate) return std::nullopt;
            return Variant(date);
        }
        default:
            break;
    }
    if (IsBinaryType(column.type)) {
        if (value.type() == Variant::Type::Binary) return value;
        std::string text = value.CStr();
        return Variant(Bytes(text.begin(), text.end()));
    }
    if (value.type() == Variant::Type::String) {
        // Checked before copying: most texts arrive as texts.
        const std::string& text = value.Get<std::string>();
        if (IsTextType(column.type) && !IsLongTextType(column.type) && column.definedSize > 0 &&
            TooLong(text, column.definedSize))
            return std::nullopt;
        return value;
    }
    std::string text = value.CStr();
    if (IsTextType(column.type) && !IsLongTextType(column.type) && column.definedSize > 0 &&
        TooLong(text, column.definedSize))
        return std::nullopt;
    return Variant(std::move(text));
}

// The kind of value Convert makes for a column of the type; Empty where that is not one kind.
Variant::Type NaturalType(int adoType) {
    using T = Variant::Type;
    switch (adoType) {
        case type::kUnsignedTinyInt:
            return T::Byte;
        case type::kSmallInt:
            return T::Integer;
        case type::kInteger:
            return T::Long;
        case type::kSingle:
            return T::Single;
        case type::kDouble:
        case type::kNumeric:
        case type::kDecimal:
            return T::Double;
        case type::kCurrency:
            return T::Currency;
        case type::kBoolean:
            return T::Boolean;
        case type::kDate:
        case type::kDBDate:
        case type::kDBTime:
        case type::kDBTimeStamp:
            return T::Date;
        default:
            return T::Empty;
    }
}

}  // namespace

const char* BrokenColumnRule(const Variant& value, const ColumnInfo& column, bool assigned) {
    const bool missing = value.IsNull() || value.IsEmpty();
    if (missing && !column.nullable && !(column.autoIncrement && !assigned))
        return "cannot be Null (the field is required)";
    if (!missing && value.type() == Variant::Type::String && value.Get<std::string>().empty() &&
        IsTextType(column.type) && column.allowZeroLength.has_value() && !*column.allowZeroLength)
        return "cannot be a zero-length string";
    return nullptr;
}

ComError ColumnRuleError(const ColumnInfo& column, const char* rule) {
    return ComError(err::kIntegrityViolation, "The value of field '" + column.name + "' " + rule + ".");
}

void CheckColumnRules(const Variant& value, const ColumnInfo& column, bool assigned) {
    if (const char* rule = BrokenColumnRule(value, column, assigned)) throw ColumnRuleError(column, rule);
}

namespace {

// The conversion with the reason for a refusal: rule (when given) gets the broken rule's text.
// source, when given, is value itself and may be moved from once the value is taken as it is.
Refusal Assign(const Variant& value, const ColumnInfo& column, Variant& out, const char** rule, Variant* source) {
    auto breaks = [&](const Variant& checked) {
        const char* broken = BrokenColumnRule(checked, column, true);
        if (broken && rule) *rule = broken;
        return broken != nullptr;
    };
    if (value.IsNull() || value.IsEmpty()) {
        if (breaks(value)) return Refusal::BreaksRule;
        out = Variant::Null();
        return Refusal::None;
    }
    // An empty text is no number, date or truth value; known here without asking the conversion
    // to raise (the copy gives one for every missing value it could not default).
    if (value.type() == Variant::Type::String && value.Get<std::string>().empty() && (IsNumericType(column.type) || IsDateType(column.type)))
        return Refusal::DoesNotFit;
    // A text for a text column is taken as it is once it fits: the common case of a copy, and
    // one that needs no copy of the text when the caller gives it away.
    if (value.type() == Variant::Type::String && !IsNumericType(column.type) && !IsDateType(column.type) &&
        !IsBinaryType(column.type)) {
        const std::string& text = value.Get<std::string>();
        if (IsTextType(column.type) && !IsLongTextType(column.type) && column.definedSize > 0 &&
            TooLong(text, column.definedSize))
            return Refusal::DoesNotFit;
        if (breaks(value)) return Refusal::BreaksRule;
        out = source ? std::move(*source) : value;
        return Refusal::None;
    }
    // A value already of the kind the column holds converts to itself: taken as it is (dates
    // still checked against the column's range). Such a value is never missing, so keeps the rules.
    if (value.type() == NaturalType(column.type)) {
        if (value.type() == Variant::Type::Date) {
            const double serial = value.Get<Date>().serial;
            const double first = column.type == type::kDate ? kFirstJetDate : kFirstTimeStamp;
            if (serial < first || serial > kLastDate) return Refusal::DoesNotFit;
        }
        out = source ? std::move(*source) : value;
        return Refusal::None;
    }
    std::optional<Variant> converted;
    try {
        converted = Convert(value, column);
    } catch (const ComError&) {
        return Refusal::DoesNotFit;
    }
    if (!converted) return Refusal::DoesNotFit;
    if (breaks(*converted)) return Refusal::BreaksRule;
    out = std::move(*converted);
    return Refusal::None;
}

}  // namespace

Refusal TryConvertForField(const Variant& value, const ColumnInfo& column, Variant& out) {
    return Assign(value, column, out, nullptr, nullptr);
}

Refusal TryConvertForField(Variant&& value, const ColumnInfo& column, Variant& out) {
    return Assign(value, column, out, nullptr, &value);
}

Variant ConvertForField(const Variant& value, const ColumnInfo& column) {
    Variant converted;
    const char* rule = nullptr;
    switch (Assign(value, column, converted, &rule, nullptr)) {
        case Refusal::None:
            return converted;
        case Refusal::DoesNotFit:
            throw DoesNotFitError();
        case Refusal::BreaksRule:
            break;
    }
    throw ColumnRuleError(column, rule);
}

}  // namespace cv::ado
