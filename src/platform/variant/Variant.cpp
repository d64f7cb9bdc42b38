/*
 * Converts a value whose type is known only at run time into each of the basic types. CDbl is the
 * common path: conversions without an exact route of their own take its result, then round it or
 * check its range. Currency and text get separate routes where a detour through a Double would
 * lose digits or misread the text. Null raises an error in every conversion, and Binary is
 * accepted by CStr alone.
 */
#include "platform/variant/Variant.h"

#include <cfloat>
#include <cmath>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/variant/Conversions.h"

namespace cv {
namespace {

[[noreturn]] void ThrowNull() { throw ComError(err::kInvalidUseOfNull, "Invalid use of Null"); }
[[noreturn]] void ThrowTypeMismatch() { throw ComError(err::kTypeMismatch, "Type mismatch"); }
[[noreturn]] void ThrowOverflow() { throw ComError(err::kOverflow, "Overflow"); }

// Truth values are -1 and 0 when they take part in arithmetic.
constexpr double kTrue = -1.0;

double CheckedDateSerial(double serial) {
    // The upper bound has a slack of 0.00001 day, a little under one second. NaN needs its own
    // test because it compares false with both bounds.
    if (std::isnan(serial) || serial < kMinDateSerial || serial >= kMaxDateSerial + 0.00001) {
        ThrowOverflow();
    }
    return serial;
}

// Returns the amount in ten-thousandths, ties to even: 1.5 becomes 15000. The range check must
// precede the cast, which is undefined for values that do not fit.
int64_t ScaledCurrency(double value) {
    double scaled = RoundHalfEven(value * 10000.0);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (std::isnan(scaled) || scaled < -9223372036854775808.0 || scaled >= 9223372036854775808.0) {
        ThrowOverflow();
    }
    return static_cast<int64_t>(scaled);
}

}  // namespace

// Judges the stored type, not the content: a String holding "12" is not numeric here, and neither
// are Empty and Date.
bool Variant::IsNumeric() const {
    switch (type()) {
        case Type::Boolean:
        case Type::Byte:
        case Type::Integer:
        case Type::Long:
        case Type::Single:
        case Type::Double:
        case Type::Currency:
            return true;
        default:
            return false;
    }
}

// Empty reads as 0, True as -1, a Date as its serial, and a String must parse as a number in full.
// Currency is divided back from ten-thousandths, which can lose digits for large amounts.
double Variant::CDbl() const {
    switch (type()) {
        case Type::Empty:
            return 0;
        case Type::Null:
            ThrowNull();
        case Type::Boolean:
            return Get<bool>() ? kTrue : 0;
        case Type::Byte:
            return Get<uint8_t>();
        case Type::Integer:
            return Get<int16_t>();
        case Type::Long:
            return Get<int32_t>();
        case Type::Single:
            return Get<float>();
        case Type::Double:
            return Get<double>();
        case Type::Currency:
            return static_cast<double>(Get<cv::Currency>().scaled) / 10000.0;
        case Type::Date:
            return Get<cv::Date>().serial;
        case Type::String:
            return ParseNumber(Get<std::string>());
        case Type::Binary:
            ThrowTypeMismatch();
    }
    ThrowTypeMismatch();
}

// Text may be "True", "False" or a number; the remaining types go through CDbl, which also rejects
// Binary.
bool Variant::CBool() const {
    switch (type()) {
        case Type::Empty:
            return false;
        case Type::Null:
            ThrowNull();
        case Type::Boolean:
            return Get<bool>();
        case Type::Currency:
            return Get<cv::Currency>().scaled != 0;
        case Type::String:
            return TextToBool(Get<std::string>());
        default:
            return CDbl() != 0;
    }
}

uint8_t Variant::CByte() const {
    // True becomes 255: the original kept the low byte of its 16-bit -1.
    if (type() == Type::Boolean) return Get<bool>() ? 255 : 0;
    // Rounding comes before the range check, so 254.5 gives 254 while 255.5 rounds to 256 and
    // overflows.
    double rounded = RoundHalfEven(CDbl());
    if (std::isnan(rounded) || rounded < 0 || rounded > 255) ThrowOverflow();
    return static_cast<uint8_t>(rounded);
}

int16_t Variant::CInt() const { return RoundToInteger(CDbl()); }

int32_t Variant::CLng() const {
    // Large currency amounts lose digits as a Double; round from the exact ten-thousandths.
    if (type() == Type::Currency) {
        int64_t scaled = Get<cv::Currency>().scaled;
        int64_t whole = scaled / 10000, rest = scaled % 10000;
        // Division truncates toward zero, so the remainder carries the sign of the amount and at
        // most one of these two steps applies. Ties go to even: 25000 (2.5) stays 2, 35000 (3.5)
        // becomes 4 and -35000 becomes -4.
        if (rest > 5000 || (rest == 5000 && whole % 2 != 0)) ++whole;
        if (rest < -5000 || (rest == -5000 && whole % 2 != 0)) --whole;
        if (whole < INT32_MIN || whole > INT32_MAX) ThrowOverflow();
        return static_cast<int32_t>(whole);
    }
    return RoundToLong(CDbl());
}

float Variant::CSng() const {
    double value = CDbl();
    // Only finite values are checked; infinities and NaN carry over to the float unchanged.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) ThrowOverflow();
    return static_cast<float>(value);
}

cv::Currency Variant::CCur() const {
    switch (type()) {
        case Type::Currency:
            return Get<cv::Currency>();
        case Type::String:
            // Parsed straight into ten-thousandths, so long amounts keep digits that a Double
            // would drop.
            return {ParseCurrencyText(Get<std::string>())};
        case Type::Byte:
            return {int64_t{Get<uint8_t>()} * 10000};
        case Type::Integer:
            return {int64_t{Get<int16_t>()} * 10000};
        case Type::Long:
            // Even the largest Long times 10000 fits easily in 64 bits, so the whole-number types
            // need no overflow check.
            return {int64_t{Get<int32_t>()} * 10000};
        default:
            return {ScaledCurrency(CDbl())};
    }
}

// Numbers are taken as serials, but text must look like a date or time: the number 45000 converts,
// the string "45000" is a type mismatch. A stored Date is returned without a new range check.
cv::Date Variant::CDate() const {
    switch (type()) {
        case Type::Null:
            ThrowNull();
        case Type::Date:
            return Get<cv::Date>();
        case Type::String:
            return {CheckedDateSerial(ParseDateText(Get<std::string>()))};
        case Type::Binary:
            ThrowTypeMismatch();
        default:
            return {CheckedDateSerial(CDbl())};
    }
}

std::string Variant::CStr() const {
    switch (type()) {
        case Type::Empty:
            return {};
        case Type::Null:
            ThrowNull();
        case Type::Boolean:
            return BoolToText(Get<bool>());
        case Type::Byte:
            return std::to_string(Get<uint8_t>());
        case Type::Integer:
            return std::to_string(Get<int16_t>());
        case Type::Long:
            return std::to_string(Get<int32_t>());
        case Type::Single:
            // Seven significant digits for Single and fifteen for Double keep binary noise out of
            // the text: 0.1 prints as "0.1" from either.
            return FormatNumber(Get<float>(), 7);
        case Type::Double:
            return FormatNumber(Get<double>(), 15);
        case Type::Currency:
            return FormatCurrency(Get<cv::Currency>().scaled);
        case Type::Date:
            return FormatGeneralDate(Get<cv::Date>().serial);
        case Type::String:
            return Get<std::string>();
        case Type::Binary: {
            const Bytes& bytes = Get<Bytes>();
            // The bytes are copied one for one, including zero bytes, with no change of encoding.
            return std::string(bytes.begin(), bytes.end());
        }
    }
    return {};
}

// The names are string literals, so the pointer stays valid and must not be freed.
const char* TypeName(Variant::Type type) {
    switch (type) {
        case Variant::Type::Empty:
            return "Empty";
        case Variant::Type::Null:
            return "Null";
        case Variant::Type::Boolean:
            return "Boolean";
        case Variant::Type::Byte:
            return "Byte";
        case Variant::Type::Integer:
            return "Integer";
        case Variant::Type::Long:
            return "Long";
        case Variant::Type::Single:
            return "Single";
        case Variant::Type::Double:
            return "Double";
        case Variant::Type::Currency:
            return "Currency";
        case Variant::Type::Date:
            return "Date";
        case Variant::Type::String:
            return "String";
        case Variant::Type::Binary:
            return "Byte()";
    }
    return "?";
}

}  // namespace cv
