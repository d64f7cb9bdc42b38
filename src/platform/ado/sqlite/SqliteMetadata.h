#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/ColumnInfo.h"
#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::sqlite::meta {

// The bookkeeping kept inside the database file itself (docs/jet-style-files.md): the ADO type,
// size and properties of every column made through our DDL or catalogue, and file settings such as
// the password hash. The catalogue never lists these tables.
inline constexpr std::string_view kColumnsTable = "__cv_columns";
inline constexpr std::string_view kSettingsTable = "__cv_settings";

// SQLite cannot make a table without columns, which a catalogue may append; such a table holds
// this column until its first real one arrives. No listing shows it.
inline constexpr std::string_view kPlaceholderColumn = "__cv_empty";

bool IsHiddenTable(std::string_view name);  // our tables and SQLite's own
void EnsureTables(sqlite3* db, Dialect dialect);
bool HasTables(sqlite3* db);

// The table's name as stored, found without regard to case; nullopt when there is none.
std::optional<std::string> StoredTableName(sqlite3* db, std::string_view table);

std::vector<TableInfo> ReadTables(sqlite3* db, Dialect dialect);
// Columns in definition order with their kept properties; raises "no such table" when absent.
std::vector<ColumnInfo> ReadColumns(sqlite3* db, std::string_view table, Dialect dialect);

void WriteColumn(sqlite3* db, std::string_view table, const ColumnInfo& column, Dialect dialect);
void ForgetTable(sqlite3* db, std::string_view table, Dialect dialect);
void ForgetColumn(sqlite3* db, std::string_view table, std::string_view column, Dialect dialect);
void RenameColumn(sqlite3* db, std::string_view table, std::string_view from, std::string_view to, Dialect dialect);

// The triggers that enforce the column rules (required, zero-length, size, type, range) and number
// autoincrement columns; rebuilt after every change of the table's columns.
void DropRules(sqlite3* db, std::string_view table, Dialect dialect);
void RebuildRules(sqlite3* db, std::string_view table, Dialect dialect);
// The SQL function the insert rule triggers consult: while it returns 1 on a connection, that
// connection's inserts skip the rule checks (the autoincrement numbering still runs).
inline constexpr std::string_view kChecksOffFunction = "cv_checks_off";
// Whether an insert of these columns (as described by field assignment) passes every insert rule
// of the table in field assignment already: each column with a rule is among them, described
// alike, and of a type whose assignment enforces that rule.
bool InsertRulesCover(sqlite3* db, std::string_view table, const std::vector<ColumnInfo>& inserted, Dialect dialect);
// Whether an insert of these columns may run with the connection's triggers switched off: its
// insert rules are covered (InsertRulesCover), every autoincrement column of the table is among
// the inserted ones with an integer type (the inserter numbers those itself, as the counting
// trigger would), and the table has no trigger but our own. Gives the positions of the
// autoincrement columns among the inserted ones; nullopt when the triggers must run.
std::optional<std::vector<std::size_t>> TriggerFreeInsert(sqlite3* db, std::string_view table,
                                                          const std::vector<ColumnInfo>& inserted, Dialect dialect);
// Whether a refused insert into the table may roll back the whole transaction: its definition
// has a conflict clause that says so (ON CONFLICT ROLLBACK). Any ROLLBACK in its text counts.
bool RefusalMayRollBack(sqlite3* db, std::string_view table, Dialect dialect);
// Rebuilds insert rule triggers written before they could be switched off, so that older files
// get the faster prepared inserts too.
void UpgradeRules(sqlite3* db, Dialect dialect);
// The version of the rules written by RebuildRules, kept in the settings: files with an older one
// have their rules rebuilt on open.
inline constexpr std::string_view kRulesSetting = "rules";
inline constexpr std::string_view kRulesVersion = "2";
// Gives No to the Yes/No values of the table that are Null (a Jet Yes/No value never is).
void SetMissingYesNo(sqlite3* db, std::string_view table, Dialect dialect);
// Numbers the existing rows of a newly added autoincrement column.
void NumberExistingRows(sqlite3* db, std::string_view table, std::string_view column, Dialect dialect);

std::optional<std::string> ReadSetting(sqlite3* db, std::string_view key);
void WriteSetting(sqlite3* db, std::string_view key, std::optional<std::string> value, Dialect dialect);

}  // namespace cv::ado::sqlite::meta
