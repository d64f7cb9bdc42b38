/*
 * Wraps the SQLite C calls so that failures in preparing, stepping and running SQL surface as
 * exceptions made for the caller's dialect. A statement goes from Prepare through BindText to
 * Step, or to StepWaitingForLock where a write lock may have to be waited for. Transaction builds
 * on Run to make several statements take effect together.
 */
#include "platform/ado/sqlite/SqliteCall.h"

#include <chrono>
#include <thread>

#include "platform/ErrorNumbers.h"
#include "platform/ado/sqlite/SqliteErrors.h"

namespace cv::ado::sqlite {

void RefuseUnknownNames(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

StatementHandle Prepare(sqlite3* db, std::string_view sql, Dialect dialect) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    // Owned before the checks below, so a throw still finalizes the statement.
    StatementHandle stmt(raw);
    if (rc != SQLITE_OK) ThrowSqliteError(db, rc, dialect);
    // SQLite reports success but gives no statement for text that is empty or only a comment.
    if (!stmt) throw ProviderFailure(cv::err::kErrorsInCommand, "Command text was not set for the command object.");
    // One statement per call: text after the first statement is refused rather than ignored.
    for (const char* p = tail; p && p < sql.data() + sql.size(); ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
            throw ProviderFailure(cv::err::kErrorsInCommand, "Characters found after end of SQL statement.");
    return stmt;
}

bool Step(sqlite3* db, sqlite3_stmt* stmt, Dialect dialect) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Ends the failed run, so the statement lets go of its locks and can be stepped afresh.
    sqlite3_reset(stmt);
    ThrowSqliteError(db, rc, dialect);
}

bool StepWaitingForLock(sqlite3* db, sqlite3_stmt* stmt, Dialect dialect) {
    // Checked only after an attempt has failed, so the statement is tried at least once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        sqlite3_reset(stmt);
        // The connection gives extended codes: SQLITE_BUSY_SNAPSHOT is not SQLITE_BUSY.
        if (rc != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
            ThrowSqliteError(db, rc, dialect);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Run(sqlite3* db, const std::string& sql, Dialect dialect) {
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) ThrowSqliteError(db, rc, dialect);
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end before the statement runs.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string QuoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string QuoteLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

Transaction::Transaction(sqlite3* db, Dialect dialect) : db_(db), dialect_(dialect) {
    // A savepoint, unlike BEGIN, also works inside a transaction that is already open.
    Run(db_, "SAVEPOINT cv_ddl", dialect_);
}

Transaction::~Transaction() {
    if (!done_) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow.
        // Results are ignored because a destructor must not throw.
        sqlite3_exec(db_, "ROLLBACK TO cv_ddl", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "RELEASE cv_ddl", nullptr, nullptr, nullptr);
    }
}

void Transaction::Commit() {
    Run(db_, "RELEASE cv_ddl", dialect_);
    // Set last: if RELEASE throws, the destructor still rolls back.
    done_ = true;
}

}  // namespace cv::ado::sqlite
