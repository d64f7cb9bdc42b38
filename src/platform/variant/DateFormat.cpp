/*
 * Writes a date serial as text under the control of a pattern. FormatDate splits the serial into
 * parts, has Tokenize turn the pattern into tokens, and appends the text for each token in order.
 * Tokenize works in two passes: the first cuts the pattern into fields and literals, the second
 * turns some month fields into minutes by looking at their neighbours. FormatGeneralDate picks one
 * of three fixed patterns and calls FormatDate. Separators such as "/" and ":" are copied as they
 * stand, with no regard to locale.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "platform/variant/Calendar.h"
#include "platform/variant/Conversions.h"

namespace cv {
namespace {

// A pattern is read into tokens first, because whether "m" means month or minute depends on its
// neighbours: after an hour or before a second it is the minute.
struct Token {
    enum Kind {
        Literal,
        Day,
        Month,
        Year,
        DayOfYear,
        Weekday,
        Quarter,
        Hour,
        Minute,
        Second,
        AmPm
    } kind;
    int width = 0;     // letters in the run ("dddd" is 4)
    std::string text;  // the literal text, or the AM/PM spelling
};

// `word` must be in lower case, since the text alone is lowered, and `at` must not pass the end of
// the text, or the unsigned subtraction would wrap.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(text[at + k])) != word[k]) return false;
    }
    return true;
}

std::vector<Token> Tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    // Joins neighbouring literals into one token, so quoted, escaped and plain characters in a row
    // end up together.
    auto literal = [&](std::string text) {
        if (!tokens.empty() && tokens.back().kind == Token::Literal) {
            tokens.back().text += text;
        } else {
            tokens.push_back({Token::Literal, 0, std::move(text)});
        }
    };
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Tested before the letter runs; otherwise the "m" of "am/pm" would be read as a month
        // field.
        if (StartsWithNoCase(pattern, i, "am/pm") || StartsWithNoCase(pattern, i, "a/p")) {
            size_t length = StartsWithNoCase(pattern, i, "am/pm") ? 5 : 3;
            tokens.push_back({Token::AmPm, 0, std::string(pattern.substr(i, length))});
            i += length;
            continue;
        }
        if (c == '"') {
            size_t close = pattern.find('"', i + 1);
            // A quote that is not closed takes the rest of the pattern as literal text; i then
            // passes the end and the loop stops.
            if (close == std::string_view::npos) close = pattern.size();
            literal(std::string(pattern.substr(i + 1, close - i - 1)));
            i = close + 1;
            continue;
        }
        // A backslash as the last character has nothing to escape and goes on to the default case
        // below, which prints it.
        if (c == '\\' && i + 1 < pattern.size()) {
            literal(std::string(1, pattern[i + 1]));
            i += 2;
            continue;
        }
        size_t run = 1;
        // A run ignores case, so "Dd" is one field of width 2.
        while (i + run < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[i + run])) == lower) {
            ++run;
        }
        int width = static_cast<int>(run);
        switch (lower) {
            case 'd':
                tokens.push_back({Token::Day, width, {}});
                break;
            case 'm':
                tokens.push_back({Token::Month, width, {}});
                break;
            case 'y':
                tokens.push_back({width == 1 ? Token::DayOfYear : Token::Year, width, {}});
                break;
            case 'w':
                tokens.push_back({Token::Weekday, width, {}});
                break;
            case 'q':
                tokens.push_back({Token::Quarter, width, {}});
                break;
            case 'h':
                tokens.push_back({Token::Hour, width, {}});
                break;
            case 'n':
                tokens.push_back({Token::Minute, width, {}});
                break;
            case 's':
                tokens.push_back({Token::Second, width, {}});
                break;
            default:
                literal(std::string(pattern.substr(i, run)));
                break;
        }
        i += run;
    }
    // "m"/"mm" next to an hour or a second is the minute.
    const Token* lastField = nullptr;
    // This needs the full token list, as the field after a month is not yet known during the first
    // pass. Literals are ignored as neighbours, but AM/PM counts as a field. In "dd/mm/yy hh:mm"
    // the first "mm" stands between a day and a year, so it stays a month; the second follows an
    // hour and becomes a minute.
    for (size_t k = 0; k < tokens.size(); ++k) {
        Token& token = tokens[k];
        if (token.kind == Token::Literal) continue;
        // "mmm" and longer runs ask for a month name, so they stay months even beside an hour.
        if (token.kind == Token::Month && token.width <= 2) {
            const Token* nextField = nullptr;
            for (size_t j = k + 1; j < tokens.size() && !nextField; ++j) {
                if (tokens[j].kind != Token::Literal) nextField = &tokens[j];
            }
            if ((lastField && lastField->kind == Token::Hour) ||
                (nextField && nextField->kind == Token::Second)) {
                token.kind = Token::Minute;
            }
        }
        lastField = &token;
    }
    return tokens;
}

std::string Padded(int64_t value, int width) {
    std::string digits = std::to_string(value);
    // Pads but never cuts: 12 at width 1 stays "12", which is how "d" prints a two-digit day.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

}  // namespace

std::string FormatDate(double serial, std::string_view pattern) {
    DateParts parts = SplitDateSerial(serial);
    std::vector<Token> tokens = Tokenize(pattern);
    bool twelveHour = false;
    // Looked up before any output because AM/PM can come after the hour it affects, as in "h:nn
    // am/pm".
    for (const Token& token : tokens) twelveHour = twelveHour || token.kind == Token::AmPm;

    std::string out;
    for (const Token& token : tokens) {
        switch (token.kind) {
            case Token::Literal:
                out += token.text;
                break;
            case Token::Day:
                if (token.width <= 2) {
                    out += Padded(parts.day, token.width);
                } else {
                    std::string_view name = calendar::WeekdayName(calendar::Weekday(
                        calendar::DaysFromCivil(parts.year, parts.month, parts.day)));
                    out += token.width == 3 ? name.substr(0, 3) : name;
                }
                break;
            case Token::Month:
                if (token.width <= 2) {
                    out += Padded(parts.month, token.width);
                } else {
                    std::string_view name = calendar::MonthName(parts.month);
                    out += token.width == 3 ? name.substr(0, 3) : name;
                }
                break;
            case Token::Year:
                // Tokenize made a single "y" a DayOfYear, so the short form comes from "yy" alone:
                // 2005 gives "05", while "yyy" gives "2005".
                out += token.width <= 2 ? Padded(parts.year % 100, 2) : Padded(parts.year, 4);
                break;
            case Token::DayOfYear:
                // The first day counts as 1, hence the + 1: 1 March 2024 is 60 days after 1
                // January and gives 61.
                out += std::to_string(calendar::DaysFromCivil(parts.year, parts.month, parts.day) -
                                      calendar::DaysFromCivil(parts.year, 1, 1) + 1);
                break;
            case Token::Weekday:
                out += std::to_string(
                    calendar::Weekday(calendar::DaysFromCivil(parts.year, parts.month, parts.day)));
                break;
            case Token::Quarter:
                // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
                out += std::to_string((parts.month - 1) / 3 + 1);
                break;
            case Token::Hour: {
                int hour = parts.hour;
                // Hours 0 and 12 both print as 12, and 13 prints as 1.
                if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
                out += Padded(hour, std::min(token.width, 2));
                break;
            }
            case Token::Minute:
                out += Padded(parts.minute, std::min(token.width, 2));
                break;
            case Token::Second:
                out += Padded(parts.second, std::min(token.width, 2));
                break;
            case Token::AmPm: {
                bool pm = parts.hour >= 12;
                // The spelling's case is kept: "AM/PM" gives "PM", "am/pm" gives "pm".
                bool upper = std::isupper(static_cast<unsigned char>(token.text[0]));
                // Length tells the two spellings apart: "am/pm" has 5 characters and "a/p" has 3.
                std::string word = token.text.size() == 5 ? (pm ? "pm" : "am") : (pm ? "p" : "a");
                if (upper) {
                    for (char& ch : word)
                        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                }
                out += word;
                break;
            }
        }
    }
    return out;
}

std::string FormatGeneralDate(double serial) {
    DateParts parts = SplitDateSerial(serial);
    bool noTime = parts.hour == 0 && parts.minute == 0 && parts.second == 0;
    bool noDate = parts.year == 1899 && parts.month == 12 && parts.day == 30;
    // Tested before noTime, so serial 0, which has neither whole days nor a time, prints as
    // "00:00:00" and not as a date.
    if (noDate) return FormatDate(serial, "hh:nn:ss");
    if (noTime) return FormatDate(serial, "dd/mm/yyyy");
    return FormatDate(serial, "dd/mm/yyyy hh:nn:ss");
}

}  // namespace cv
