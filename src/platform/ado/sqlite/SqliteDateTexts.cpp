/*
 * Finds text literals compared with date columns in a Jet statement and marks them as date tokens.
 * It first collects neighbouring name, operator and text tokens, then reads the date columns of
 * the tables named, and last converts the texts that match and parse.
 */
#include "platform/ado/sqlite/SqliteDateTexts.h"

#include <cctype>
#include <string>
#include <string_view>

#include "platform/ComError.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/sqlite/SqliteMetadata.h"

namespace cv::ado::sqlite {

namespace {

// The cast matters: tolower is undefined for a negative char.
std::string Lower(std::string_view text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsComparison(const Token& t) {
    return t.kind == Token::Kind::Symbol &&
           (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" || t.text == ">=" ||
            t.text == "!=");
}

bool IsName(const Token& t) { return t.kind == Token::Kind::Name || t.kind == Token::Kind::Word; }

std::string NameOf(const Token& t) { return t.kind == Token::Kind::Name ? t.value : t.text; }

}  // namespace

void ReadTextsAsDates(sqlite3* db, std::vector<Token>& tokens) {
    // The tokens without blanks, by position.
    std::vector<size_t> at;
    // Holds indexes into tokens; none are added or removed later, so they stay valid.
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind != Token::Kind::Space) at.push_back(i);
    // Texts compared with a name, and that name.
    std::vector<std::pair<size_t, std::string>> candidates;
    // Written as k + 2 < size because size() - 2 would wrap around for short statements. In T.D =
    // '1995-01-20' the matching window is D, = and the text, so the qualifier T plays no part.
    for (size_t k = 0; k + 2 < at.size(); ++k) {
        const Token& a = tokens[at[k]];
        const Token& op = tokens[at[k + 1]];
        const Token& b = tokens[at[k + 2]];
        if (!IsComparison(op)) continue;
        if (IsName(a) && b.kind == Token::Kind::String) candidates.emplace_back(at[k + 2], Lower(NameOf(a)));
        if (a.kind == Token::Kind::String && IsName(b)) candidates.emplace_back(at[k], Lower(NameOf(b)));
    }
    // Spares the schema lookups below when nothing could change.
    if (candidates.empty()) return;
    // The date columns of every table the statement names.
    std::vector<std::string> dateColumns;
    for (size_t k : at) {
        const Token& t = tokens[k];
        if (!IsName(t)) continue;
        const std::string name = NameOf(t);
        auto stored = meta::StoredTableName(db, name);
        if (!stored || meta::IsHiddenTable(*stored)) continue;
        for (const auto& column : meta::ReadColumns(db, *stored, Dialect::Jet))
            if (IsDateType(column.type)) dateColumns.push_back(Lower(column.name));
    }
    for (const auto& [position, column] : candidates) {
        bool isDate = false;
        for (const auto& name : dateColumns) isDate = isDate || name == column;
        if (!isDate) continue;
        Token& text = tokens[position];
        try {
            // Called just to see whether it throws; the result is not used.
            ParseJetDateLiteral(text.value);
        } catch (const ComError&) {
            continue;  // not a date: compared as the text it is
        }
        // Only the kind changes, the value keeps the text as written.
        text.kind = Token::Kind::Date;
    }
}

}  // namespace cv::ado::sqlite
