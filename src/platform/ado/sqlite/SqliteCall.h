#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ado/sqlite/SqliteHandle.h"

namespace cv::ado::sqlite {

// How long a connection waits for a lock another connection holds before the statement fails
// with the lock message (see SqliteErrors.h).
inline constexpr int kBusyTimeoutMs = 5000;

// Makes a name in double quotes that is no column an error, as it is on every database the
// dialects stand in for. Left on, SQLite reads such a name as a text, so a misspelt column in a
// WHERE clause compares with its own name and an UPDATE or DELETE reaches every row.
void RefuseUnknownNames(sqlite3* db);

// The one path for SQLite calls that can fail: each raises the mapped ProviderFailure.
StatementHandle Prepare(sqlite3* db, std::string_view sql, Dialect dialect);
// Steps a statement: true when a row is ready, false when done.
bool Step(sqlite3* db, sqlite3_stmt* stmt, Dialect dialect);
// Step for a statement that takes the write lock while the connection may already be reading (a
// record set still open on it): SQLite then refuses at once instead of calling its busy handler,
// so the lock is asked for again until kBusyTimeoutMs have passed. A snapshot that another writer
// has moved past cannot be brought up to date by waiting, and fails at once.
bool StepWaitingForLock(sqlite3* db, sqlite3_stmt* stmt, Dialect dialect);
// Runs SQL text that returns nothing (our own statements, never caller values).
void Run(sqlite3* db, const std::string& sql, Dialect dialect);
void BindText(sqlite3_stmt* stmt, int index, std::string_view text);

// An identifier in SQLite's own quoting: "name" with '"' doubled; safe for any name.
std::string QuoteName(std::string_view name);
// A text as a SQL literal: 'text' with '\'' doubled.
std::string QuoteLiteral(std::string_view text);

// A transaction that rolls back unless committed; DDL of ours changes the table and its
// metadata together or not at all.
class Transaction {
public:
    Transaction(sqlite3* db, Dialect dialect);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    sqlite3* db_;
    Dialect dialect_;
    bool done_ = false;
};

}  // namespace cv::ado::sqlite
