#include "platform/ado/sqlite/SqliteSurface.h"

#include <cctype>
#include <string>
#include <string_view>

#include "platform/ErrorNumbers.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/sqlite/SqliteErrors.h"

namespace cv::ado::sqlite {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view opening) {
    if (text.size() < opening.size()) return false;
    for (std::size_t i = 0; i < opening.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(opening[i])))
            return false;
    return true;
}

bool SameWord(std::string_view text, std::string_view word) {
    return text.size() == word.size() && StartsWithNoCase(text, word);
}

// Names of the file's bookkeeping, SQLite's schema tables, pragma tables and functions.
bool IsEngineName(std::string_view name) {
    return StartsWithNoCase(name, "__cv_") || StartsWithNoCase(name, "sqlite_") || StartsWithNoCase(name, "pragma_") ||
           SameWord(name, "load_extension");
}

// The two engine settings that only trade safety against speed while a file is written in one go
// (the sample data set writer uses them); they cannot change what the file holds.
bool IsSpeedPragma(std::string_view name) { return SameWord(name, "synchronous") || SameWord(name, "cache_size"); }

[[noreturn]] void NotJet() {
    throw ProviderFailure(err::kErrorsInCommand,
                          "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
}

[[noreturn]] void NoSuchTable(std::string_view name) {
    throw ProviderFailure({MapSqliteError(SQLITE_ERROR, "no such table: " + std::string(name), Dialect::Jet)});
}

int Authorize(void*, int action, const char* a, const char* b, const char*, const char* trigger) {
    // Our own triggers read and write the bookkeeping on the user's behalf.
    if (trigger && StartsWithNoCase(trigger, "__cv_")) return SQLITE_OK;
    switch (action) {
        case SQLITE_PRAGMA:
            return a && IsSpeedPragma(a) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
        case SQLITE_ALTER_TABLE:
        case SQLITE_ANALYZE:
        case SQLITE_SAVEPOINT:
            return SQLITE_DENY;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            // Making an index or view writes the schema table, which SQLite lets no statement
            // write directly.
            if (a && (SameWord(a, "sqlite_master") || SameWord(a, "sqlite_schema"))) return SQLITE_OK;
            return a && IsEngineName(a) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_REINDEX:
            // Making an index builds it; the REINDEX statement itself is not Jet SQL.
            return SQLITE_OK;
        case SQLITE_READ:
        case SQLITE_CREATE_INDEX:
        case SQLITE_DROP_INDEX:
        case SQLITE_CREATE_TABLE:
        case SQLITE_DROP_TABLE:
            // a is the table (for an index: the index, b its table).
            return (a && IsEngineName(a)) || (b && IsEngineName(b)) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_FUNCTION:
            return b && IsEngineName(b) ? SQLITE_DENY : SQLITE_OK;
        default:
            return SQLITE_OK;
    }
}

}  // namespace

void CheckUserStatement(const std::vector<Token>& tokens, Dialect dialect) {
    if (dialect != Dialect::Jet) return;
    const Token* first = nullptr;
    const Token* second = nullptr;
    for (const auto& t : tokens) {
        if (t.kind == Token::Kind::Space) continue;
        if (!first) first = &t;
        else if (!second) second = &t;
        if ((t.kind == Token::Kind::Word || t.kind == Token::Kind::Name) &&
            IsEngineName(t.kind == Token::Kind::Name ? t.value : t.text))
            NoSuchTable(t.kind == Token::Kind::Name ? t.value : t.text);
    }
    if (!first) return;  // SQLite reports the missing statement
    if (first->kind == Token::Kind::Symbol && first->text == "(") return;  // a bracketed SELECT
    if (first->kind != Token::Kind::Word) NotJet();
    const std::string_view word = first->text;
    if (SameWord(word, "SELECT") || SameWord(word, "UPDATE") || SameWord(word, "DELETE")) return;
    // Jet's INSERT has no "OR REPLACE" or other conflict clause.
    if (SameWord(word, "INSERT")) {
        if (second && second->kind == Token::Kind::Word && SameWord(second->text, "OR")) NotJet();
        return;
    }
    // Jet's transaction statements: BEGIN TRANSACTION, COMMIT [TRANSACTION], ROLLBACK [TRANSACTION].
    if (SameWord(word, "BEGIN") || SameWord(word, "COMMIT") || SameWord(word, "ROLLBACK")) {
        if (second && !(second->kind == Token::Kind::Word && SameWord(second->text, "TRANSACTION")) &&
            second->text != ";")
            NotJet();
        return;
    }
    if (SameWord(word, "PRAGMA") && second && IsSpeedPragma(second->kind == Token::Kind::Name ? second->value : second->text))
        return;
    if ((SameWord(word, "CREATE") || SameWord(word, "DROP")) && second && second->kind == Token::Kind::Word &&
        (SameWord(second->text, "INDEX") || SameWord(second->text, "UNIQUE") || SameWord(second->text, "VIEW")))
        return;
    NotJet();
}

UserStatementGuard::UserStatementGuard(sqlite3* db, Dialect dialect) {
    if (dialect != Dialect::Jet) return;
    db_ = db;
    sqlite3_set_authorizer(db_, Authorize, nullptr);
}

UserStatementGuard::~UserStatementGuard() {
    if (db_) sqlite3_set_authorizer(db_, nullptr, nullptr);
}

}  // namespace cv::ado::sqlite
