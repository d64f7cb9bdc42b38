/*
 * Rewrites SQL from the Jet or T-SQL dialect into SQL for SQLite, working on a flat token list and
 * not on a syntax tree. Tokenize cuts the text into tokens that hold both the original spelling
 * and the unescaped content, and TranslateStatement writes them back in order, spaces included,
 * replacing what SQLite spells differently. For Jet, WrapConcatOperands must see the whole list
 * first, because one token doesn't show how far an operand of "&" reaches. Date literals stay raw
 * until TranslateToken hands them to ParseJetDateLiteral, so a malformed date raises during
 * translation, not during splitting.
 */
#include "platform/ado/sqlite/SqliteSqlText.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/ErrorNumbers.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/sqlite/SqliteCall.h"
#include "platform/variant/Calendar.h"
#include "platform/variant/Conversions.h"

namespace cv::ado::sqlite {

namespace {

// Bytes from 0x80 up count as word characters so that a multi-byte UTF-8 letter is never cut in
// two. The cast matters: isalnum is undefined for a negative char.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '@' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Serves comparisons that ignore case; a word that isn't replaced is written out from the token's
// own text, so its case survives.
std::string Upper(std::string_view text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Being [[noreturn]], it may end a function or lambda that has to return a value, as "fail" in
// ParseJetDateLiteral does.
[[noreturn]] void CommandError(const std::string& text) { throw ProviderFailure(err::kErrorsInCommand, text); }

// Function names of each dialect that SQLite spells differently.
const std::map<std::string, std::string>& FunctionNames(Dialect dialect) {
    // Keys must be in upper case, because TranslateToken looks them up with the result of Upper.
    static const std::map<std::string, std::string> kJet{
        {"UCASE", "upper"}, {"LCASE", "lower"}, {"LEN", "length"}, {"MID", "substr"}, {"NZ", "ifnull"}};
    static const std::map<std::string, std::string> kTarget{{"LEN", "length"}, {"ISNULL", "ifnull"}, {"SUBSTRING", "substr"}};
    return dialect == Dialect::Jet ? kJet : kTarget;
}

}  // namespace

// The order of the tests matters: comments come before the symbols "-" and "/", and numbers before
// words, since IsWordChar accepts digits too. Each branch moves i forward, so the loop ends.
std::vector<Token> Tokenize(std::string_view sql, Dialect dialect) {
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = sql.size();
    // Starts with i on the opening character and leaves it just past the closing one. For 'it''s'
    // the token's text is the whole 'it''s' with its quotes, while its value is it's.
    auto quoted = [&](char close, Token::Kind kind) {
        // Reads up to the closing character; a doubled closing character stands for itself
        // (except in [..], where "]" cannot be written).
        size_t start = i++;
        std::string value;
        while (true) {
            if (i >= n) CommandError("Syntax error: missing closing " + std::string(1, close) + " in SQL text.");
            if (sql[i] == close) {
                if (close != ']' && i + 1 < n && sql[i + 1] == close) {
                    value += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += sql[i++];
        }
        tokens.push_back({kind, std::string(sql.substr(start, i - start)), value});
    };
    while (i < n) {
        char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            size_t start = i;
            while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
            tokens.push_back({Token::Kind::Space, std::string(sql.substr(start, i - start)), {}});
        } else if (dialect == Dialect::Jet && ((c == '-' && i + 1 < n && sql[i + 1] == '-') ||
                                               (c == '/' && i + 1 < n && sql[i + 1] == '*'))) {
            // Jet SQL has no comments; a comment would hide the rest of the statement.
            CommandError("Syntax error in SQL statement: comments are not allowed.");
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            // The comment shrinks to one space so that the words around it stay apart. The newline
            // isn't consumed here and becomes a Space token of its own on the next pass.
            tokens.push_back({Token::Kind::Space, " ", {}});
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
            tokens.push_back({Token::Kind::Space, " ", {}});
        } else if (c == '[') {
            quoted(']', Token::Kind::Name);
        } else if (c == '"') {
            // Jet SQL writes texts in double quotes as well as single ones; T-SQL quotes names.
            quoted('"', dialect == Dialect::Jet ? Token::Kind::String : Token::Kind::Name);
        } else if (c == '`') {
            quoted('`', Token::Kind::Name);
        } else if (c == '\'') {
            quoted('\'', Token::Kind::String);
        } else if (c == '#' && dialect == Dialect::Jet) {
            quoted('#', Token::Kind::Date);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            // Takes digits and points, then an optional exponent with its sign, so 1.5e-3 is one
            // token and its "-" doesn't become a Symbol.
            size_t start = i;
            while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
            if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
                ++i;
                if (i < n && (sql[i] == '+' || sql[i] == '-')) ++i;
                while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
            }
            tokens.push_back({Token::Kind::Number, std::string(sql.substr(start, i - start)), {}});
        } else if (IsWordChar(c)) {
            size_t start = i;
            while (i < n && IsWordChar(sql[i])) ++i;
            tokens.push_back({Token::Kind::Word, std::string(sql.substr(start, i - start)), {}});
        } else {
            // Two-character operators must stay whole, because EndsConcatOperand compares complete
            // symbols. At the last character substr yields just one character, which matches no
            // pair.
            static constexpr std::string_view kPairs[] = {"<>", "<=", ">=", "!=", "||", "=="};
            std::string text(1, c);
            for (auto pair : kPairs)
                if (sql.substr(i, 2) == pair) text = std::string(pair);
            i += text.size();
            tokens.push_back({Token::Kind::Symbol, text, {}});
        }
    }
    return tokens;
}

namespace {

// Reads the digits at text[at...]; false when there are none.
bool Number(std::string_view text, std::size_t& at, int& value, int& digits) {
    value = 0;
    digits = 0;
    // Nine digits at most keep value within an int (999999999 fits). A tenth digit is left unread
    // at text[at], where the caller's check of what follows rejects it.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 9) {
        value = value * 10 + (text[at++] - '0');
        ++digits;
    }
    return digits > 0;
}

void Blanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
}

}  // namespace

// Reads an optional date, then an optional time, moving "at" along; at least one of them must be
// present and nothing may be left over.
double ParseJetDateLiteral(std::string_view inside) {
    auto fail = [&]() -> double {
        CommandError("Syntax error in date in query expression '#" + std::string(inside) + "#'.");
    };
    std::size_t at = 0;
    Blanks(inside, at);
    int a = 0, b = 0, c = 0, digitsA = 0, digitsB = 0, digitsC = 0;
    bool haveDate = false;
    int year = 1899, month = 12, day = 30;
    // A date first: m/d/y (Jet SQL writes month first) or y-m-d; a time alone is a time on day 0.
    {
        // The first number may be a month, a year or an hour. It is read through a separate
        // position, so for "10:30" the missing "/" or "-" leaves "at" in place and the time part
        // reads the 10 again.
        std::size_t probe = at;
        if (Number(inside, probe, a, digitsA) && probe < inside.size() && (inside[probe] == '/' || inside[probe] == '-')) {
            const char sep = inside[probe++];
            // Once a separator has followed the first number the text has to be a date, so from
            // here a mismatch fails and doesn't fall back to a time. Both separators must be the
            // same: "3/2-2004" is refused.
            if (!Number(inside, probe, b, digitsB) || probe >= inside.size() || inside[probe++] != sep ||
                !Number(inside, probe, c, digitsC))
                return fail();
            haveDate = true;
            at = probe;
            // More than two digits in front mean the year comes first, whichever separator is
            // used: "2004-03-02" and "2004/03/02" are both 2 March 2004.
            if (digitsA > 2) {
                year = a, month = b, day = c;
            } else {
                // "25/3/2004" gives month 25 and day 3, which the swap turns into 25 March.
                // "13/13/2004" isn't swapped, as neither number can be a month, and fails the
                // range check below.
                month = a, day = b, year = c;
                // Jet reads the other way round when the month would be over 12.
                if (month > 12 && day <= 12) std::swap(month, day);
                // A year of one or two digits falls between 1930 and 2029: 29 becomes 2029 and 30
                // becomes 1930.
                if (digitsC <= 2) year += year < 30 ? 2000 : 1900;
            }
            // The month is tested before DaysInMonth is called, so that function only sees months
            // 1 to 12.
            if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
                day > calendar::DaysInMonth(year, month))
                return fail();
        }
    }
    Blanks(inside, at);
    bool haveTime = false;
    int hour = 0, minute = 0, second = 0;
    if (at < inside.size()) {
        int digits = 0;
        if (!Number(inside, at, hour, digits)) return fail();
        // Remembered because a lone number counts as a time only with AM or PM: "10:30" and "1 PM"
        // pass, "10" doesn't.
        bool colon = at < inside.size() && inside[at] == ':';
        if (colon) {
            ++at;
            if (!Number(inside, at, minute, digits)) return fail();
            if (at < inside.size() && inside[at] == ':') {
                ++at;
                if (!Number(inside, at, second, digits)) return fail();
            }
        }
        Blanks(inside, at);
        // AM or PM, with or without seconds (and "1 PM" with neither minutes nor seconds).
        std::string meridiem;
        while (at < inside.size() && std::isalpha(static_cast<unsigned char>(inside[at]))) meridiem += inside[at++];
        meridiem = Upper(meridiem);
        if (!meridiem.empty()) {
            // With AM or PM the hour must lie on the twelve-hour clock, so "13 PM" fails. 12 AM
            // becomes 0, 12 PM stays 12 and 1 PM becomes 13.
            if ((meridiem != "AM" && meridiem != "PM") || hour < 1 || hour > 12) return fail();
            if (meridiem == "PM" && hour < 12) hour += 12;
            if (meridiem == "AM" && hour == 12) hour = 0;
        } else if (!colon) {
            return fail();
        }
        Blanks(inside, at);
        // Also refuses anything left after the time, such as a third colon or stray letters.
        if (at != inside.size() || hour > 23 || minute > 59 || second > 59) return fail();
        haveTime = true;
    }
    if (!haveDate && !haveTime) return fail();
    const double date = haveDate ? DateSerial(year, month, day) : 0.0;
    const double time = TimeSerial(hour, minute, second);
    // The fraction of a serial counts away from zero on negative days: 6:00 on 12/29/1899, day -1,
    // is -1 - 0.25 = -1.25, whereas adding would give -0.75.
    return date < 0 ? date - time : date + time;  // before day 0 the time still runs forward
}

namespace {

// Where an operand of "&" ends: a comparison, a comma, a keyword of the clause around it, another
// "&", or a bracket it does not open.
bool EndsConcatOperand(const Token& t) {
    // Arithmetic signs aren't listed, so in a + 1 & b the left operand is the whole of a + 1.
    if (t.kind == Token::Kind::Symbol) {
        static constexpr std::string_view kSymbols[] = {",", "=", "<", ">", "<=", ">=", "<>", "!=", "==", "&", ";"};
        for (auto symbol : kSymbols)
            if (t.text == symbol) return true;
        return false;
    }
    // Only bare words can be keywords: a column written [Order] is a Name token and stays part of
    // the operand.
    if (t.kind != Token::Kind::Word) return false;
    static constexpr std::string_view kWords[] = {"SELECT", "DISTINCT", "TOP", "FROM", "WHERE", "AND", "OR", "NOT",
                                                  "SET", "AS", "LIKE", "BETWEEN", "IS", "IN", "ON", "CASE", "WHEN",
                                                  "THEN", "ELSE", "END", "VALUES", "HAVING", "GROUP", "ORDER", "BY",
                                                  "ASC", "DESC", "UNION", "INTO"};
    const std::string upper = Upper(t.text);
    for (auto word : kWords)
        if (upper == word) return true;
    return false;
}

// Jet's "&" takes a Null as an empty text ('x' & Null is 'x'); SQLite's "||" would give Null. Each
// operand of "&" is wrapped in ifnull((...), ''): opens[i] and closes[i] count the wrappers that
// begin before and end after token i.
void WrapConcatOperands(const std::vector<Token>& tokens, std::vector<int>& opens, std::vector<int>& closes) {
    opens.assign(tokens.size(), 0);
    closes.assign(tokens.size(), 0);
    // Each "&" wraps both its neighbours on its own, so the middle operand of a & b & c is wrapped
    // twice: opens and closes are both 2 for b. The nested ifnull yields the same value, so chains
    // need no special case.
    for (size_t amp = 0; amp < tokens.size(); ++amp) {
        if (tokens[amp].kind != Token::Kind::Symbol || tokens[amp].text != "&") continue;
        // Left operand, then right operand: first and last token of each (npos: none).
        constexpr size_t kNone = static_cast<size_t>(-1);
        size_t first = kNone, last = kNone;
        int depth = 0;
        // Walks left from the "&", so closing brackets raise the depth and opening ones lower it.
        // The tokens inside Mid(x, 2) are passed over whole, comma included. An opening bracket at
        // depth 0 encloses the "&" itself and ends the operand.
        for (size_t k = amp; k-- > 0;) {
            const Token& t = tokens[k];
            if (t.kind == Token::Kind::Space) continue;
            if (t.text == ")") ++depth;
            else if (t.text == "(") {
                if (depth == 0) break;
                --depth;
            } else if (depth == 0 && EndsConcatOperand(t)) break;
            first = k;
            if (last == kNone) last = k;
        }
        // Stays kNone when nothing but spaces lies between the "&" and the boundary; then no
        // wrapper is added on that side.
        if (first != kNone) {
            ++opens[first];
            ++closes[last];
        }
        first = last = kNone;
        depth = 0;
        // The mirror image of the walk above: here an opening bracket raises the depth, and a
        // closing one at depth 0 ends the operand.
        for (size_t k = amp + 1; k < tokens.size(); ++k) {
            const Token& t = tokens[k];
            if (t.kind == Token::Kind::Space) continue;
            if (t.text == "(") ++depth;
            else if (t.text == ")") {
                if (depth == 0) break;
                --depth;
            } else if (depth == 0 && EndsConcatOperand(t)) break;
            if (first == kNone) first = k;
            last = k;
        }
        if (first != kNone) {
            ++opens[first];
            ++closes[last];
        }
    }
}

// One token in SQLite's SQL.
void TranslateToken(const std::vector<Token>& tokens, size_t i, Dialect dialect,
                    const std::map<std::string, std::string>& functions, std::string& out);

}  // namespace

std::string TranslateStatement(const std::vector<Token>& tokens, Dialect dialect) {
    std::string out;
    const auto& functions = FunctionNames(dialect);
    std::vector<int> opens, closes;
    if (dialect == Dialect::Jet) WrapConcatOperands(tokens, opens, closes);
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Both vectors stay empty for T-SQL, where no operands are wrapped, so they must be
        // checked before being indexed.
        if (!opens.empty())
            for (int k = 0; k < opens[i]; ++k) out += "ifnull((";
        TranslateToken(tokens, i, dialect, functions, out);
        if (!closes.empty())
            for (int k = 0; k < closes[i]; ++k) out += "), '')";
    }
    return out;
}

namespace {

void TranslateToken(const std::vector<Token>& tokens, size_t i, Dialect dialect,
                    const std::map<std::string, std::string>& functions, std::string& out) {
    {
        const Token& t = tokens[i];
        switch (t.kind) {
            case Token::Kind::Name:
                // Written from the unescaped value, not the original text, so [name] and `name`
                // come out in the same quoting.
                out += QuoteName(t.value);
                break;
            case Token::Kind::String:
                out += QuoteLiteral(t.value);
                break;
            case Token::Kind::Date: {
                char buffer[40];
                // Seventeen significant digits are enough to bring any double back exactly when
                // SQLite reads the number.
                std::snprintf(buffer, sizeof buffer, "%.17g", ParseJetDateLiteral(t.value));
                out += buffer;
                break;
            }
            case Token::Kind::Word: {
                std::string upper = Upper(t.text);
                bool nextIsString = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Kind::String;
                // Function names are replaced only when "(" is the very next token, so a column
                // called Len keeps its name.
                bool nextIsParen = i + 1 < tokens.size() && tokens[i + 1].text == "(";
                // -1 and 0 are also what BindValue stores for truth values, so a comparison with
                // True finds them.
                if (dialect == Dialect::Jet && upper == "TRUE") out += "-1";
                else if (dialect == Dialect::Jet && upper == "FALSE") out += "0";
                else if (dialect == Dialect::Target && upper == "N" && nextIsString) {
                    // N'text' is a Unicode literal; every SQLite text is one.
                } else if (nextIsParen && functions.count(upper)) out += functions.at(upper);
                else out += t.text;
                break;
            }
            case Token::Kind::Symbol:
                out += (dialect == Dialect::Jet && t.text == "&") ? "||" : t.text;
                break;
            default:
                out += t.text;
        }
    }
}

}  // namespace

}  // namespace cv::ado::sqlite
