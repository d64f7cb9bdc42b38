#include "platform/ado/sqlite/SqliteSqlText.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "platform/ErrorNumbers.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/sqlite/SqliteCall.h"
#include "platform/variant/Conversions.h"

namespace cv::ado::sqlite {

namespace {

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '@' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string Upper(std::string_view text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

[[noreturn]] void CommandError(const std::string& text) { throw ProviderFailure(err::kErrorsInCommand, text); }

// Function names of each dialect that SQLite spells differently.
const std::map<std::string, std::string>& FunctionNames(Dialect dialect) {
    static const std::map<std::string, std::string> kJet{
        {"UCASE", "upper"}, {"LCASE", "lower"}, {"LEN", "length"}, {"MID", "substr"}, {"NZ", "ifnull"}};
    static const std::map<std::string, std::string> kTarget{{"LEN", "length"}, {"ISNULL", "ifnull"}, {"SUBSTRING", "substr"}};
    return dialect == Dialect::Jet ? kJet : kTarget;
}

}  // namespace

std::vector<Token> Tokenize(std::string_view sql, Dialect dialect) {
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = sql.size();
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
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            tokens.push_back({Token::Kind::Space, " ", {}});
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
            tokens.push_back({Token::Kind::Space, " ", {}});
        } else if (c == '[') {
            quoted(']', Token::Kind::Name);
        } else if (c == '"') {
            quoted('"', Token::Kind::Name);
        } else if (c == '`') {
            quoted('`', Token::Kind::Name);
        } else if (c == '\'') {
            quoted('\'', Token::Kind::String);
        } else if (c == '#' && dialect == Dialect::Jet) {
            quoted('#', Token::Kind::Date);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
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

double ParseJetDateLiteral(std::string_view inside) {
    // Date part: m/d/y (month first, as Jet SQL writes dates) or y-m-d; then an optional time.
    int a = 0, b = 0, c = 0, hour = 0, minute = 0, second = 0;
    char sep1 = 0, sep2 = 0;
    int used = 0;
    std::string text(inside);
    bool haveDate = std::sscanf(text.c_str(), " %d%c%d%c%d%n", &a, &sep1, &b, &sep2, &c, &used) == 5 &&
                    sep1 == sep2 && (sep1 == '/' || sep1 == '-');
    int year = 1899, month = 12, day = 30;
    std::string rest = text;
    if (haveDate) {
        if (sep1 == '-' || a > 31) {
            year = a, month = b, day = c;
        } else {
            month = a, day = b, year = c;
        }
        if (year < 100) year += year < 30 ? 2000 : 1900;
        rest = text.substr(static_cast<size_t>(used));
    }
    char ampm[3] = {0, 0, 0};
    int parsed = std::sscanf(rest.c_str(), " %d:%d:%d %2s", &hour, &minute, &second, ampm);
    if (parsed < 2) {
        second = 0;
        parsed = std::sscanf(rest.c_str(), " %d:%d %2s", &hour, &minute, ampm);
        if (parsed < 2) hour = minute = 0;
    }
    std::string meridiem = Upper(ampm);
    if (meridiem == "PM" && hour < 12) hour += 12;
    if (meridiem == "AM" && hour == 12) hour = 0;
    bool onlySpaces = true;
    for (char ch : rest)
        if (!std::isspace(static_cast<unsigned char>(ch))) onlySpaces = false;
    bool haveTime = !onlySpaces && rest.find(':') != std::string::npos;
    if ((!haveDate && !haveTime) || (!onlySpaces && !haveTime) || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour > 23 || minute > 59 || second > 59)
        CommandError("Syntax error in date in query expression '#" + text + "#'.");
    double date = haveDate ? DateSerial(year, month, day) : 0.0;
    double time = TimeSerial(hour, minute, second);
    return date + time;  // negative serials still add the time forward
}

std::string TranslateStatement(const std::vector<Token>& tokens, Dialect dialect) {
    std::string out;
    const auto& functions = FunctionNames(dialect);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        switch (t.kind) {
            case Token::Kind::Name:
                out += QuoteName(t.value);
                break;
            case Token::Kind::String:
                out += QuoteLiteral(t.value);
                break;
            case Token::Kind::Date: {
                char buffer[40];
                std::snprintf(buffer, sizeof buffer, "%.17g", ParseJetDateLiteral(t.value));
                out += buffer;
                break;
            }
            case Token::Kind::Word: {
                std::string upper = Upper(t.text);
                bool nextIsString = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Kind::String;
                bool nextIsParen = i + 1 < tokens.size() && tokens[i + 1].text == "(";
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
    return out;
}

}  // namespace cv::ado::sqlite
