#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cv {

// The lenient leading-number parse: blanks, tabs and line feeds anywhere are skipped, &H and &O
// mark hexadecimal and octal numbers, reading stops at the first character that cannot continue a
// number, and no number gives 0 ("12abc" -> 12, " 3 7 " -> 37, "&H1F" -> 31, "1.5.6" -> 1.5).
double Val(std::string_view text);

// The strict, locale-neutral number parse of the conversions (CDbl("12abc") is an error, unlike
// Val): optional blanks around an optional sign, digits with at most one "." and an optional
// exponent (E or D), or a whole &H/&O number. No group separators, no currency signs.
std::optional<double> TryParseNumber(std::string_view text);
double ParseNumber(std::string_view text);  // ComError 13 for a text that is not a number

// The same strict parse into a currency amount (ten-thousandths), exact for decimal texts and
// rounded half to even at the fifth decimal; ComError 13 for no number, 6 when out of range.
int64_t ParseCurrencyText(std::string_view text);

// A number as the original's CStr wrote it: at most `significantDigits` significant digits
// (15 for Double, 7 for Single), no trailing zeros, exponent form ("1E+15", "1.5E-05") for very
// large and very small magnitudes.
std::string FormatNumber(double value, int significantDigits = 15);

// A currency amount as text: up to four decimals, trailing zeros dropped ("1.5", "-0.0001", "2").
std::string FormatCurrency(int64_t scaled);

// Rounding to integers, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); out of range raises
// ComError 6 (overflow).
double RoundHalfEven(double value);
int16_t RoundToInteger(double value);
int32_t RoundToLong(double value);

// Text to truth value: "True"/"False" in any case, or a number (non-zero is true); anything else
// raises ComError 13 (type mismatch).
bool TextToBool(std::string_view text);
inline const char* BoolToText(bool value) { return value ? "True" : "False"; }

// Date serials: whole days since 30 December 1899 (day 0), the fraction is the time of day. For
// negative serials the whole part counts days back and the fraction still adds time forward.
double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);
struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};
DateParts SplitDateSerial(double serial);
// Appends the parts as yyyy-mm-dd hh:nn:ss (each part zero-padded to its width).
void AppendDateTimeText(std::string& out, const DateParts& parts);
double JoinDateParts(const DateParts& parts);

// The range of dates the original accepted: 1 January 100 to 31 December 9999 23:59:59.
inline constexpr double kMinDateSerial = -657434.0;
inline constexpr double kMaxDateSerial = 2958465.99999;

// Formats a date serial with a pattern of the original's Format function: d, dd, m, mm, mmm, mmmm,
// yy, yyyy, h, hh, n, nn, s, ss, and literal characters ("dd/mm/yy hh:nn:ss", "yyyy-mm-dd").
std::string FormatDate(double serial, std::string_view pattern);

// The general date form used when a date becomes text: "dd/mm/yyyy hh:nn:ss", without the time
// when it is midnight, and only the time when the serial has no whole days.
std::string FormatGeneralDate(double serial);

// Parses a date text: "dd/mm/yyyy" (or with "-" or "."), "yyyy-mm-dd", or with an English month
// name ("5 Mar 2024", "Mar 5, 2024"), each with an optional time "hh:nn[:ss[.fff]]" with or without
// AM/PM, joined by a blank or "T"; a time alone is a time on day 0. Two-digit years fall in
// 1930..2029. Raises ComError 13 for a text that is not a date.
double ParseDateText(std::string_view text);

}  // namespace cv
