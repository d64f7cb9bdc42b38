#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/variant/Conversions.h"

namespace cv {
namespace {

[[noreturn]] void ThrowOverflow() { throw ComError(err::kOverflow, "Overflow"); }
[[noreturn]] void ThrowTypeMismatch() { throw ComError(err::kTypeMismatch, "Type mismatch"); }

bool IsValBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

int HexDigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A &H/&O number keeps the width it fits: up to 16 bits it is a signed 16-bit value, up to 32
// bits a signed 32-bit one, so "&HFFFF" is -1 and "&H10000" is 65536, as the original read them.
double RadixValue(uint64_t bits) {
    if (bits <= 0xFFFFu) return static_cast<int16_t>(static_cast<uint16_t>(bits));
    if (bits <= 0xFFFFFFFFu) return static_cast<int32_t>(static_cast<uint32_t>(bits));
    ThrowOverflow();
}

// Accumulates digits of a radix number; false when the digit does not belong to it.
bool AddRadixDigit(uint64_t& bits, char c, int radix) {
    int digit = radix == 16 ? HexDigitValue(c) : (IsOctalDigit(c) ? c - '0' : -1);
    if (digit < 0) return false;
    bits = bits * radix + digit;
    if (bits > 0xFFFFFFFFull) ThrowOverflow();
    return true;
}

// Converts the collected characters of a decimal number ("-12.5E3", with D already turned into E).
double DecimalValue(const std::string& chars) {
    double value = 0;
    const char* begin = chars.data();
    const char* end = begin + chars.size();
    bool negative = false;
    if (begin != end && (*begin == '-' || *begin == '+')) {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end) return 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too small underflows to zero; too large does not fit a Double.
        if (chars.find("E-") != std::string::npos) return 0;
        ThrowOverflow();
    }
    if (ec != std::errc() || ptr != end) return 0;
    return negative ? -value : value;
}

// The decimal part of a number split into its digits, for exact conversions.
struct DecimalText {
    bool negative = false;
    std::string digits;     // all significant digits, integer and fraction parts together
    int pointPosition = 0;  // digits before the decimal point, after applying the exponent
};

// The strict form: [blanks][sign]digits[.digits][(E|D)[sign]digits][blanks] or [blanks]&H.../&O...
// Fills `decimal` for decimal texts and `radixBits` for &H/&O texts. False when not a number.
bool ScanStrict(std::string_view text, DecimalText& decimal, std::optional<uint64_t>& radixBits) {
    size_t i = 0, n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    skipBlanks();
    if (i + 1 < n && text[i] == '&') {
        char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        int radix = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (radix == 0) return false;
        i += 2;
        uint64_t bits = 0;
        size_t first = i;
        while (i < n && AddRadixDigit(bits, text[i], radix)) ++i;
        if (i == first) return false;
        skipBlanks();
        if (i != n) return false;
        radixBits = bits;
        return true;
    }
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        decimal.negative = text[i] == '-';
        ++i;
    }
    int integerDigits = 0;
    bool anyDigit = false;
    while (i < n && IsDigit(text[i])) {
        decimal.digits += text[i++];
        ++integerDigits;
        anyDigit = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            decimal.digits += text[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit) return false;
    int exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '-' || text[i] == '+')) negativeExponent = text[i++] == '-';
        if (i == n || !IsDigit(text[i])) return false;
        while (i < n && IsDigit(text[i])) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negativeExponent) exponent = -exponent;
    }
    skipBlanks();
    if (i != n) return false;
    decimal.pointPosition = integerDigits + exponent;
    return true;
}

double DecimalTextValue(const DecimalText& decimal) {
    std::string chars = decimal.negative ? "-0." : "0.";
    chars += decimal.digits.empty() ? "0" : decimal.digits;
    chars += "E" + std::to_string(decimal.pointPosition);
    return DecimalValue(chars);
}

}  // namespace

double Val(std::string_view text) {
    // Blanks are skipped wherever they are, so walk the text through a cursor that hides them.
    size_t i = 0;
    auto peek = [&]() -> char {
        while (i < text.size() && IsValBlank(text[i])) ++i;
        return i < text.size() ? text[i] : '\0';
    };
    char c = peek();
    if (c == '&') {
        ++i;
        char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
        int radix = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (radix == 0) return 0;
        ++i;
        uint64_t bits = 0;
        while (peek() != '\0' && AddRadixDigit(bits, text[i], radix)) ++i;
        return RadixValue(bits);
    }
    std::string chars;
    if (c == '-' || c == '+') {
        chars += c;
        ++i;
    }
    bool point = false;
    for (c = peek(); IsDigit(c) || (c == '.' && !point); c = peek()) {
        point = point || c == '.';
        chars += c;
        ++i;
    }
    // An exponent counts only when digits follow it ("1E" is 1).
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        size_t mark = i;
        std::string exponent = "E";
        ++i;
        c = peek();
        if (c == '-' || c == '+') {
            exponent += c;
            ++i;
        }
        for (c = peek(); IsDigit(c); c = peek()) {
            exponent += c;
            ++i;
        }
        if (IsDigit(exponent.back())) {
            chars += exponent;
        } else {
            i = mark;
        }
    }
    // "." alone or "-." carry no digits and read as 0.
    if (chars.find_first_of("0123456789") == std::string::npos) return 0;
    if (chars.back() == '.') chars.pop_back();
    std::string::size_type dot = chars.find('.');
    if (dot != std::string::npos && dot + 1 < chars.size() && chars[dot + 1] == 'E') {
        chars.erase(dot, 1);
    }
    return DecimalValue(chars);
}

std::optional<double> TryParseNumber(std::string_view text) {
    DecimalText decimal;
    std::optional<uint64_t> radixBits;
    if (!ScanStrict(text, decimal, radixBits)) return std::nullopt;
    if (radixBits) return RadixValue(*radixBits);
    return DecimalTextValue(decimal);
}

double ParseNumber(std::string_view text) {
    std::optional<double> value = TryParseNumber(text);
    if (!value) ThrowTypeMismatch();
    return *value;
}

int64_t ParseCurrencyText(std::string_view text) {
    DecimalText decimal;
    std::optional<uint64_t> radixBits;
    if (!ScanStrict(text, decimal, radixBits)) ThrowTypeMismatch();
    if (radixBits) return static_cast<int64_t>(RadixValue(*radixBits)) * 10000;

    // Move the decimal point four places right, then round the digits that remain beyond it.
    const std::string& digits = decimal.digits;
    int wholeCount = decimal.pointPosition + 4;
    // The magnitude is gathered unsigned, so the most negative amount (2^63) still fits.
    const uint64_t limit = decimal.negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    for (int k = 0; k < wholeCount; ++k) {
        unsigned digit = k < static_cast<int>(digits.size()) ? digits[k] - '0' : 0;
        if (magnitude > (limit - digit) / 10) ThrowOverflow();
        magnitude = magnitude * 10 + digit;
    }
    // The digits beyond the fourth decimal decide the rounding: below, exactly or above half.
    if (wholeCount < static_cast<int>(digits.size())) {
        size_t first = wholeCount < 0 ? 0 : static_cast<size_t>(wholeCount);
        bool roundUp = false;
        if (wholeCount >= 0) {
            char lead = digits[first];
            bool tailNonZero = digits.find_first_not_of('0', first + 1) != std::string::npos;
            roundUp = lead > '5' || (lead == '5' && (tailNonZero || magnitude % 2 != 0));
        }
        if (roundUp) {
            if (magnitude == limit) ThrowOverflow();
            ++magnitude;
        }
    }
    if (decimal.negative) {
        return magnitude == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(magnitude);
    }
    return static_cast<int64_t>(magnitude);
}

}  // namespace cv
