/*
 * Converts between text and simple values: text to a truth value, and floating-point or currency
 * numbers to text. Currency arrives as a whole count of ten-thousandths and is formatted with
 * integer arithmetic alone, so no digit is lost.
 */
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/variant/Conversions.h"

namespace cv {
namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool TextToBool(std::string_view text) {
    std::string_view word = TrimBlanks(text);
    // The two words are tried first; other text must parse as a number, where zero is false and
    // anything else true, so "0.0" is false and "-3" is true.
    if (EqualsNoCase(word, "True")) return true;
    if (EqualsNoCase(word, "False")) return false;
    std::optional<double> number = TryParseNumber(word);
    if (!number) throw ComError(err::kTypeMismatch, "Type mismatch");
    return *number != 0;
}

std::string FormatNumber(double value, int significantDigits) {
    if (value == 0) return "0";  // also for -0
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // The G format drops trailing zeros and switches to an exponent once the number needs more
    // integer digits than allowed: with 15 digits, 1e15 becomes "1E+15".
    std::snprintf(buffer, sizeof buffer, "%.*G", significantDigits, value);
    return buffer;
}

std::string FormatCurrency(int64_t scaled) {
    bool negative = scaled < 0;
    // Work in unsigned so the most negative amount does not overflow when its sign is dropped.
    uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::string text = std::to_string(magnitude / 10000);
    uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        char digits[8];
        // Padding to four digits keeps the leading zeros: 50 becomes "0050", then "005", giving
        // "0.005". The fraction is not zero here, so the trimming loop stops at a digit.
        std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(fraction));
        std::string decimals = digits;
        while (decimals.back() == '0') decimals.pop_back();
        text += "." + decimals;
    }
    return negative ? "-" + text : text;
}

}  // namespace cv
