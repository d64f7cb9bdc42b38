#pragma once

#include <sqlite3.h>

#include <vector>

#include "platform/ado/sqlite/SqliteSqlText.h"

namespace cv::ado::sqlite {

// What user SQL may do in a Jet-style file: the statements of Jet SQL (SELECT, INSERT, UPDATE,
// DELETE, CREATE/DROP INDEX and VIEW, BEGIN/COMMIT/ROLLBACK TRANSACTION; table DDL is ours), on user
// tables only, and the speed settings synchronous and cache_size. SQLite's own statements (other
// pragmas, ATTACH, VACUUM, savepoints, ...), its schema tables and functions, and the
// file's bookkeeping tables are out of reach, so no statement can leave the file in a state the
// engine's rules would not make. The embedded target runs the builder's T-SQL and is left open.

// Raises 0x80040E14 for a statement that is not Jet SQL, and Jet's "cannot find the input table"
// for a name of the file's own tables or SQLite's.
void CheckUserStatement(const std::vector<Token>& tokens, Dialect dialect);

// While alive, the connection refuses (at prepare) every action of a user statement outside the
// Jet surface, whatever the text hid from CheckUserStatement: attaching files, pragmas, triggers,
// and reading or writing the bookkeeping and schema tables (our own triggers still may).
class UserStatementGuard {
public:
    UserStatementGuard(sqlite3* db, Dialect dialect);
    ~UserStatementGuard();
    UserStatementGuard(const UserStatementGuard&) = delete;
    UserStatementGuard& operator=(const UserStatementGuard&) = delete;

private:
    sqlite3* db_ = nullptr;  // nullptr: nothing installed
};

}  // namespace cv::ado::sqlite
