#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::sqlite {

// A piece of SQL text as the dialects write it.
struct Token {
    enum class Kind { Word, Name, String, Number, Date, Symbol, Space };
    Kind kind;
    std::string text;   // as written
    std::string value;  // a Name without its quotes, a String's content, a Date's inside
};

// Splits SQL text. [name] and `name` are names; '...' is a string; "..." is a string in the Jet
// dialect and a name in T-SQL; in the Jet dialect #...# is a date literal. Raises 0x80040E14 for an
// unterminated quote.
std::vector<Token> Tokenize(std::string_view sql, Dialect dialect);

// Turns a row statement (SELECT, INSERT, UPDATE, DELETE, ...) into SQLite's SQL: names quoted the
// SQLite way, #m/d/yyyy [h:nn:ss]# dates as serial numbers, True/False as -1/0 and & as
// concatenation (Jet), N'...' as '...' (T-SQL), and the common functions of each dialect.
std::string TranslateStatement(const std::vector<Token>& tokens, Dialect dialect);

// The serial number of a Jet date literal's inside ("03/02/2004 10:30:00", "2004-03-02");
// raises 0x80040E14 for a text that is not a date.
double ParseJetDateLiteral(std::string_view inside);

}  // namespace cv::ado::sqlite
