#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cv {

// The lenient leading-number parse: blanks, tabs and line feeds anywhere are skipped, &H and &O
// mark hexadecimal and octal numbers, reading stops at the first character that cannot continue a
// number, and no number gives 0 ("12abc" -> 12, " 3 7 " -> 37, "&H1F" -> 31, "1.5.6" -> 1.5).
double Val(std::string_view text);

// Rounding to integers, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); out of range raises
// ComError 6 (overflow).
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
double JoinDateParts(const DateParts& parts);

// Formats a date serial with a pattern of the original's Format function: d, dd, m, mm, mmm, mmmm,
// yy, yyyy, h, hh, n, nn, s, ss, and literal characters ("dd/mm/yy hh:nn:ss", "yyyy-mm-dd").
std::string FormatDate(double serial, std::string_view pattern);

// Parses a date text ("dd/mm/yyyy", "yyyy-mm-dd", with an optional "hh:nn[:ss]"); raises ComError 13
// for a text that is not a date.
double ParseDateText(std::string_view text);

}  // namespace cv
