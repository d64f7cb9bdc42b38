/*
 * Keeps the column facts that SQLite's own schema does not hold in the side table __cv_columns,
 * and turns them into triggers that check, number and convert the values of each table.
 * WriteColumn stores the facts, ReadColumns lays them over the declared types, and RebuildRules
 * writes the triggers from that result, so the triggers have to be rebuilt after a table's records
 * change. InsertRulesCover and TriggerFreeInsert decide whether a prepared insert can do without
 * those triggers. UpgradeRules brings the triggers of an existing file up to the current rules,
 * with the rules version kept in __cv_settings.
 */
#include "platform/ado/sqlite/SqliteMetadata.h"

#include <algorithm>
#include <cctype>

#include "platform/ado/ProviderError.h"
#include "platform/ado/sqlite/SqliteCall.h"
#include "platform/ado/sqlite/SqliteErrors.h"
#include "platform/ado/sqlite/SqliteJetText.h"
#include "platform/ado/sqlite/SqliteStoredForms.h"
#include "platform/ado/sqlite/SqliteTypes.h"

namespace cv::ado::sqlite::meta {

namespace {

// The casts matter: std::tolower is undefined for negative values, which a plain char holding a
// non-ASCII byte may have.
bool StartsWithNoCase(std::string_view text, std::string_view opening) {
    if (text.size() < opening.size()) return false;
    for (size_t i = 0; i < opening.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(opening[i])))
            return false;
    return true;
}

std::string JetTableType(std::string_view name) {
    // The longer opening is tested first, because a name such as MSysAccessObjects also begins
    // with MSys and would otherwise be reported as a system table.
    if (StartsWithNoCase(name, "MSysAccess") || StartsWithNoCase(name, "~")) return "ACCESS TABLE";
    if (StartsWithNoCase(name, "MSys")) return "SYSTEM TABLE";
    return "TABLE";
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
    // With equal lengths, a matching opening is the whole name.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// The types whose field assignment converts every value to the storage class the rule triggers
// test for, and checks the ranges they test: numbers, dates and truth values become numbers in
// range, texts are measured against their size. Any other type keeps its trigger checks.
bool AssignmentEnforcesRules(int adoType) {
    return IsNumericType(adoType) || IsDateType(adoType) || IsTextType(adoType) || IsBinaryType(adoType);
}

// The name follows from kind and table alone ("ins" and Orders give __cv_ins_Orders), which is how
// DropRules and TriggerFreeInsert find the triggers again without a record of them.
std::string TriggerName(std::string_view kind, std::string_view table) {
    return QuoteName(std::string("__cv_") + std::string(kind) + "_" + std::string(table));
}

// The rule checks of one column as trigger statements; onInsert leaves autoincrement columns free.
std::string RuleChecks(std::string_view table, const ColumnInfo& c, bool onInsert, Dialect dialect) {
    // The quoted form goes into the SQL, the plain table.column form into the message text.
    const std::string col = "NEW." + QuoteName(c.name);
    const std::string qualified = std::string(table) + "." + c.name;
    // The SELECT raises only when its condition is true. A condition over a Null value is itself
    // Null, so the size, type and range checks let Null pass and leave it to the Null check.
    auto raise = [](const std::string& condition, const std::string& text) {
        return " SELECT RAISE(ABORT, " + QuoteLiteral(text) + ") WHERE " + condition + ";";
    };
    std::string out;
    // On insert a missing autoincrement value is still Null here, since the counting trigger fills
    // it in only after the row is stored. On update the column has its number and is checked like
    // the others.
    if (!c.nullable && !(onInsert && c.autoIncrement)) {
        out += raise(col + " IS NULL",
                     dialect == Dialect::Jet
                         ? "The field '" + qualified +
                               "' cannot contain a Null value because the Required property for this field is set "
                               "to True.  Enter a value in this field."
                         : "Cannot insert the value NULL into column '" + c.name + "', table '" + std::string(table) +
                               "'; column does not allow nulls.");
    }
    if (IsTextType(c.type)) {
        // Three states: only an explicit "not allowed" adds the check; an unset flag adds none.
        if (c.allowZeroLength.has_value() && !*c.allowZeroLength)
            out += raise(col + " = ''", "Field '" + qualified + "' cannot be a zero-length string.");
        // A defined size of 0 or less means no limit. With size 10, a text of 11 characters is
        // refused and one of 10 is kept.
        if (c.definedSize > 0 && !IsLongTextType(c.type))
            out += raise("length(" + col + ") > " + std::to_string(c.definedSize),
                         dialect == Dialect::Jet ? "The field is too small to accept the amount of data you "
                                                   "attempted to add.  Try inserting or pasting less data."
                                                 : std::string(message::kTruncated));
        return out;
    }
    const auto& traits = TraitsOf(c.type);
    if (c.type == type::kCurrency || (dialect == Dialect::Target && IsDateType(c.type)))
        // Kept as a number or a text; a text is checked where it is stored (StoreChecks).
        out += raise("typeof(" + col + ") = 'blob'", "Data type mismatch in the value for field '" + qualified + "'.");
    else if (traits.storage == "INT" || traits.storage == "REAL")
        // Two comparisons rather than an IN list: SQLite builds a temporary table for an IN list of
        // three values on every row the trigger checks, which made bulk inserts twenty times slower.
        out += raise("(typeof(" + col + ") = 'text' OR typeof(" + col + ") = 'blob')",
                     "Data type mismatch in the value for field '" + qualified + "'.");
    struct Range {
        int type;
        const char* low;
        const char* high;
    };
    // SQLite integers hold 64 bits whatever the column declares, so the narrower types need their
    // limits spelled out: 255 is kept in an unsigned tiny integer, 256 is refused. Both bounds
    // belong to the range.
    static constexpr Range kRanges[] = {{type::kUnsignedTinyInt, "0", "255"},
                                        {type::kSmallInt, "-32768", "32767"},
                                        {type::kInteger, "-2147483648", "2147483647"}};
    for (const auto& range : kRanges)
        if (range.type == c.type)
            out += raise(col + " NOT BETWEEN " + range.low + " AND " + range.high,
                         "Overflow in the value for field '" + qualified + "'.");
    return out;
}

// The types whose values plain SQL may write in another form than the one kept (see StoreAs).
bool StoredConverted(int adoType, Dialect dialect) {
    // StoreAssignments and StoredColumnList both choose columns by this test, so the update
    // trigger listens to exactly the columns it converts. Truth values are converted only for Jet,
    // dates only for Target.
    switch (adoType) {
        case type::kUnsignedTinyInt:
        case type::kSmallInt:
        case type::kInteger:
        case type::kBigInt:
        case type::kSingle:
        case type::kCurrency:
            return true;
        case type::kBoolean:
            return dialect == Dialect::Jet;
        default:
            return dialect == Dialect::Target && IsDateType(adoType);
    }
}

// "c = cv_store(c, type, 'T.c'), ..." for the columns whose values are converted when stored.
std::string StoreAssignments(std::string_view table, const std::vector<ColumnInfo>& columns, Dialect dialect) {
    // The result is empty when no column needs converting, and RebuildRules then creates no
    // storing trigger at all.
    const std::string function(dialect == Dialect::Jet ? kStoreFunction : kStoreTargetFunction);
    std::string out;
    for (const auto& c : columns) {
        if (!StoredConverted(c.type, dialect)) continue;
        const std::string col = QuoteName(c.name);
        out += (out.empty() ? "" : ", ") + col + " = " + function + "(" + col + ", " + std::to_string(c.type) + ", " +
               QuoteLiteral(std::string(table) + "." + c.name) + ")";
    }
    return out;
}

std::string StoredColumnList(const std::vector<ColumnInfo>& columns, Dialect dialect) {
    std::string out;
    for (const auto& c : columns)
        if (StoredConverted(c.type, dialect)) out += (out.empty() ? "" : ", ") + QuoteName(c.name);
    return out;
}

// Each kind that RebuildRules creates has to be listed here; a trigger left behind by DropRules
// would make the next CREATE TRIGGER fail on its name. The query in TriggerFreeInsert spells out
// the same five names.
constexpr const char* kTriggerKinds[] = {"ins", "upd", "cnt", "sto", "stu"};

}  // namespace

// ReadTables leaves these tables out, and ReadColumns answers for them as if they did not exist.
bool IsHiddenTable(std::string_view name) {
    return StartsWithNoCase(name, "__cv_") || StartsWithNoCase(name, "sqlite_");
}

// Can be called before any write, since existing tables and settings are left as they are.
void EnsureTables(sqlite3* db, Dialect dialect) {
    Run(db,
        "CREATE TABLE IF NOT EXISTS __cv_columns (table_name TEXT NOT NULL COLLATE NOCASE, "
        "name TEXT NOT NULL COLLATE NOCASE, ado_type INT NOT NULL, defined_size INT NOT NULL, "
        "precision INT NOT NULL, scale INT NOT NULL, nullable INT NOT NULL, auto_increment INT NOT NULL, "
        "allow_zero_length INT, next_counter INT, PRIMARY KEY (table_name, name));"
        "CREATE TABLE IF NOT EXISTS __cv_settings (key TEXT PRIMARY KEY COLLATE NOCASE, value TEXT);",
        dialect);
    // A file that gets its tables now has every rule of this version from the start.
    Run(db, "INSERT OR IGNORE INTO __cv_settings (key, value) VALUES (" + QuoteLiteral(kRulesSetting) + ", " +
                QuoteLiteral(kRulesVersion) + ")",
        dialect);
}

// Looks for the column table only; ReadSetting tests for the settings table itself.
bool HasTables(sqlite3* db) {
    return StoredTableName(db, kColumnsTable).has_value();
}

// Finds a table or view in any letter case and returns its name as the schema spells it, or
// nothing when there is none. The text is copied because SQLite's buffer ends with the statement.
std::optional<std::string> StoredTableName(sqlite3* db, std::string_view table) {
    auto stmt = Prepare(db, "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE",
                        Dialect::Target);
    BindText(stmt.get(), 1, table);
    if (!Step(db, stmt.get(), Dialect::Target)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
}

std::vector<TableInfo> ReadTables(sqlite3* db, Dialect dialect) {
    auto stmt = Prepare(db, "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') ORDER BY rowid", dialect);
    std::vector<TableInfo> tables;
    while (Step(db, stmt.get(), dialect)) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
        if (IsHiddenTable(name)) continue;
        // The Jet table kinds are told by name and apply to tables only; a view stays a view
        // whatever it is called.
        std::string type = kind == "view" ? "VIEW" : (dialect == Dialect::Jet ? JetTableType(name) : "TABLE");
        tables.push_back({std::move(name), std::move(type)});
    }
    return tables;
}

// Each column starts from its declared type, and a record in __cv_columns, where there is one,
// then replaces type, size, precision, scale and flags. Columns without a record keep what the
// declaration gives.
std::vector<ColumnInfo> ReadColumns(sqlite3* db, std::string_view table, Dialect dialect) {
    auto stored = StoredTableName(db, table);
    if (!stored || IsHiddenTable(*stored))
        throw ProviderFailure({MapSqliteError(SQLITE_ERROR, "no such table: " + std::string(table), dialect)});
    auto info = Prepare(db, "SELECT name, type, \"notnull\" FROM pragma_table_info(?)", dialect);
    BindText(info.get(), 1, *stored);
    const bool haveMeta = HasTables(db);
    StatementHandle metaStmt;
    // Prepared only when the table exists, since SQLite cannot prepare a query on a missing table.
    // The one statement then serves all columns.
    if (haveMeta)
        metaStmt = Prepare(db,
                           "SELECT ado_type, defined_size, precision, scale, nullable, auto_increment, "
                           "allow_zero_length FROM __cv_columns WHERE table_name = ? AND name = ?",
                           dialect);
    std::vector<ColumnInfo> columns;
    while (Step(db, info.get(), dialect)) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
        if (name == kPlaceholderColumn) continue;
        const unsigned char* declared = sqlite3_column_text(info.get(), 1);
        bool notNull = sqlite3_column_int(info.get(), 2) != 0;
        ColumnInfo column = ColumnFromDeclaredType(name, declared ? reinterpret_cast<const char*>(declared) : "",
                                                   notNull, dialect);
        if (haveMeta) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the reset comes first on each round.
            sqlite3_reset(metaStmt.get());
            BindText(metaStmt.get(), 1, *stored);
            BindText(metaStmt.get(), 2, name);
            if (Step(db, metaStmt.get(), dialect)) {
                sqlite3_stmt* m = metaStmt.get();
                column.type = sqlite3_column_int(m, 0);
                column.definedSize = sqlite3_column_int(m, 1);
                column.precision = sqlite3_column_int(m, 2);
                column.numericScale = sqlite3_column_int(m, 3);
                column.nullable = sqlite3_column_int(m, 4) != 0;
                column.autoIncrement = sqlite3_column_int(m, 5) != 0;
                if (sqlite3_column_type(m, 6) == SQLITE_NULL) column.allowZeroLength.reset();
                else column.allowZeroLength = sqlite3_column_int(m, 6) != 0;
                // Worked out last, because it depends on the type and nullability just taken from
                // the record.
                column.attributes = (TraitsOf(column.type).fixed ? kColFixed : 0) | (column.nullable ? kColNullable : 0);
            }
        }
        column.baseTable = *stored;
        column.baseColumn = name;
        columns.push_back(std::move(column));
    }
    return columns;
}

// Adds or replaces the record of one column but leaves the triggers alone. The inner SELECT reads
// the old record before it is replaced, so a counter standing at 42 survives a change of the
// column's definition; a new column starts at 1.
void WriteColumn(sqlite3* db, std::string_view table, const ColumnInfo& c, Dialect dialect) {
    EnsureTables(db, dialect);
    auto stmt = Prepare(db,
                        "INSERT OR REPLACE INTO __cv_columns (table_name, name, ado_type, defined_size, precision, "
                        "scale, nullable, auto_increment, allow_zero_length, next_counter) VALUES "
                        "(?, ?, ?, ?, ?, ?, ?, ?, ?, COALESCE((SELECT next_counter FROM __cv_columns WHERE "
                        "table_name = ?1 AND name = ?2), 1))",
                        dialect);
    BindText(stmt.get(), 1, table);
    BindText(stmt.get(), 2, c.name);
    sqlite3_bind_int(stmt.get(), 3, c.type);
    sqlite3_bind_int(stmt.get(), 4, c.definedSize);
    sqlite3_bind_int(stmt.get(), 5, c.precision);
    sqlite3_bind_int(stmt.get(), 6, c.numericScale);
    sqlite3_bind_int(stmt.get(), 7, c.nullable ? 1 : 0);
    sqlite3_bind_int(stmt.get(), 8, c.autoIncrement ? 1 : 0);
    // Null stands for "not set", and ReadColumns turns it back into an empty optional.
    if (c.allowZeroLength) sqlite3_bind_int(stmt.get(), 9, *c.allowZeroLength ? 1 : 0);
    else sqlite3_bind_null(stmt.get(), 9);
    Step(db, stmt.get(), dialect);
}

// The autoincrement counters live in the same records and go with them, so a table made later
// under this name counts from 1 again.
void ForgetTable(sqlite3* db, std::string_view table, Dialect dialect) {
    if (!HasTables(db)) return;
    auto stmt = Prepare(db, "DELETE FROM __cv_columns WHERE table_name = ?", dialect);
    BindText(stmt.get(), 1, table);
    Step(db, stmt.get(), dialect);
}

void ForgetColumn(sqlite3* db, std::string_view table, std::string_view column, Dialect dialect) {
    // Without the side table there is nothing to forget, and preparing the DELETE would fail.
    if (!HasTables(db)) return;
    auto stmt = Prepare(db, "DELETE FROM __cv_columns WHERE table_name = ? AND name = ?", dialect);
    BindText(stmt.get(), 1, table);
    BindText(stmt.get(), 2, column);
    Step(db, stmt.get(), dialect);
}

// Changes only the name in the record, so the counter and the other facts stay. The counting
// trigger holds the column name as a text literal, so the table's rules have to be rebuilt after a
// rename.
void RenameColumn(sqlite3* db, std::string_view table, std::string_view from, std::string_view to, Dialect dialect) {
    if (!HasTables(db)) return;
    auto stmt = Prepare(db, "UPDATE __cv_columns SET name = ? WHERE table_name = ? AND name = ?", dialect);
    BindText(stmt.get(), 1, to);
    BindText(stmt.get(), 2, table);
    BindText(stmt.get(), 3, from);
    Step(db, stmt.get(), dialect);
}

void DropRules(sqlite3* db, std::string_view table, Dialect dialect) {
    // A table has only the kinds its columns call for, hence IF EXISTS.
    for (const char* kind : kTriggerKinds) Run(db, "DROP TRIGGER IF EXISTS " + TriggerName(kind, table), dialect);
}

// Drops the table's triggers and writes them again from the current column records. ReadColumns
// raises for a missing or hidden table when the old triggers may already be gone, so a caller that
// must not lose them needs a savepoint around the call, as in UpgradeRules.
void RebuildRules(sqlite3* db, std::string_view table, Dialect dialect) {
    DropRules(db, table, dialect);
    std::vector<ColumnInfo> columns = ReadColumns(db, table, dialect);
    std::string insertChecks, updateChecks, counters;
    for (const auto& c : columns) {
        insertChecks += RuleChecks(table, c, true, dialect);
        updateChecks += RuleChecks(table, c, false, dialect);
        if (c.autoIncrement) {
            // With the counter at 5, a row given 9 keeps it and moves the counter to max(5, 9 + 1)
            // = 10; the next row without a value gets 10 and leaves the counter at 11.
            const std::string col = QuoteName(c.name);
            const std::string where = " WHERE table_name = " + QuoteLiteral(table) + " AND name = " + QuoteLiteral(c.name);
            // A value given on insert is kept and moves the counter past it; a missing one is numbered.
            counters += " UPDATE __cv_columns SET next_counter = max(next_counter, NEW." + col + " + 1)" + where +
                        " AND NEW." + col + " IS NOT NULL;";
            // The row is already stored, so its number is written by an update that finds it by
            // rowid. It must read the counter before the next statement advances it.
            counters += " UPDATE " + QuoteName(table) + " SET " + col +
                        " = (SELECT next_counter FROM __cv_columns" + where + ") WHERE rowid = NEW.rowid AND NEW." +
                        col + " IS NULL;";
            // NEW still shows the value the insert gave, so this condition holds even though the
            // stored row has its number by now.
            counters += " UPDATE __cv_columns SET next_counter = next_counter + 1" + where + " AND NEW." + col +
                        " IS NULL;";
        }
    }
    const std::string on = " ON " + QuoteName(table) + " BEGIN";
    // Rows that come through a prepared insert have passed the same rules in field assignment;
    // the inserter switches the connection's checks off around them (see SqliteInserter).
    const std::string unlessChecked = " ON " + QuoteName(table) + " WHEN NOT " + std::string(kChecksOffFunction) + "() BEGIN";
    // Only the insert checks can be switched off; the update trigger below has no such condition.
    if (!insertChecks.empty())
        Run(db, "CREATE TRIGGER " + TriggerName("ins", table) + " BEFORE INSERT" + unlessChecked + insertChecks + " END",
            dialect);
    if (!updateChecks.empty())
        Run(db, "CREATE TRIGGER " + TriggerName("upd", table) + " BEFORE UPDATE" + on + updateChecks + " END", dialect);
    // Values written by plain SQL are converted to the column's type once stored, so that what a
    // column shows is what it compares as. The row is found again by its rowid; SQLite does not
    // run a trigger again from its own statements, so the update does not repeat itself. On insert
    // it follows the numbering in the same trigger (the update's rule checks need the number), and
    // rows that passed field assignment are left as they are.
    const std::string assignments = StoreAssignments(table, columns, dialect);
    // Left without a closing semicolon so that the insert form can add a further condition; the
    // update trigger closes the statement itself.
    const std::string store =
        assignments.empty() ? std::string() : " UPDATE " + QuoteName(table) + " SET " + assignments + " WHERE rowid = NEW.rowid";
    const std::string storeInserted =
        store.empty() ? std::string() : store + " AND NOT " + std::string(kChecksOffFunction) + "();";
    // A table gets either the counting trigger with the conversion at its end or the storing
    // trigger alone. Two AFTER INSERT triggers would leave their order to SQLite.
    if (!counters.empty())
        Run(db, "CREATE TRIGGER " + TriggerName("cnt", table) + " AFTER INSERT" + on + counters + storeInserted + " END",
            dialect);
    else if (!store.empty())
        Run(db, "CREATE TRIGGER " + TriggerName("sto", table) + " AFTER INSERT" + on + storeInserted + " END", dialect);
    // Only updates that set such a column pay for it.
    if (!store.empty())
        Run(db, "CREATE TRIGGER " + TriggerName("stu", table) + " AFTER UPDATE OF " + StoredColumnList(columns, dialect) +
                    on + store + "; END",
            dialect);
}

// True when field assignment has already made every check the insert trigger would make. Each
// column that has insert checks must be of a type whose assignment enforces them and must be among
// the inserted columns with the same facts. A required column missing from the insert therefore
// gives false, since only the trigger would refuse its Null.
bool InsertRulesCover(sqlite3* db, std::string_view table, const std::vector<ColumnInfo>& inserted, Dialect dialect) {
    for (const auto& c : ReadColumns(db, table, dialect)) {
        if (RuleChecks(table, c, true, dialect).empty()) continue;
        if (!AssignmentEnforcesRules(c.type)) return false;
        auto same = std::find_if(inserted.begin(), inserted.end(), [&](const ColumnInfo& given) {
            // The base column is the name in the table; the plain name counts only when no base
            // column is given.
            const std::string& name = given.baseColumn.empty() ? given.name : given.baseColumn;
            // These are the facts RuleChecks builds its conditions from. If the caller's column
            // said size 50 and the table's says 20, assignment would have let through texts that
            // the trigger refuses.
            return SameNameNoCase(name, c.name) && given.type == c.type && given.definedSize == c.definedSize &&
                   given.nullable == c.nullable && given.autoIncrement == c.autoIncrement &&
                   given.allowZeroLength == c.allowZeroLength;
        });
        if (same == inserted.end()) return false;
    }
    return true;
}

// Returns the positions, within the inserted columns, of the autoincrement columns the inserter
// has to number itself. An empty list means that no triggers and no numbering are needed, while no
// value at all means that the triggers must run; callers have to tell the two apart.
std::optional<std::vector<std::size_t>> TriggerFreeInsert(sqlite3* db, std::string_view table,
                                                          const std::vector<ColumnInfo>& inserted, Dialect dialect) {
    if (!HasTables(db) || !InsertRulesCover(db, table, inserted, dialect)) return std::nullopt;
    std::vector<std::size_t> numbered;
    for (const auto& c : ReadColumns(db, table, dialect)) {
        if (!c.autoIncrement) continue;
        // Counters are whole numbers, so an autoincrement column of another type stays with the
        // counting trigger.
        if (c.type != type::kInteger && c.type != type::kSmallInt && c.type != type::kUnsignedTinyInt &&
            c.type != type::kBigInt)
            return std::nullopt;
        std::size_t i = 0;
        for (; i < inserted.size(); ++i) {
            const std::string& name = inserted[i].baseColumn.empty() ? inserted[i].name : inserted[i].baseColumn;
            if (SameNameNoCase(name, c.name) && inserted[i].type == c.type && inserted[i].autoIncrement) break;
        }
        // An autoincrement column that the insert leaves out has no parameter to carry a number,
        // so only the trigger can fill it.
        if (i == inserted.size()) return std::nullopt;
        numbered.push_back(i);
    }
    // A trigger someone else made on the table would not run either.
    auto stmt = Prepare(db,
                        "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE "
                        "AND lower(name) NOT IN (lower('__cv_ins_' || ?1), lower('__cv_upd_' || ?1), "
                        "lower('__cv_cnt_' || ?1), lower('__cv_sto_' || ?1), lower('__cv_stu_' || ?1))",
                        dialect);
    BindText(stmt.get(), 1, table);
    // count(*) yields one row even when nothing matches, so the result of Step needs no test.
    Step(db, stmt.get(), dialect);
    if (sqlite3_column_int(stmt.get(), 0) != 0) return std::nullopt;
    return numbered;
}

// Searches the table's CREATE statement for the word ROLLBACK, as in ON CONFLICT ROLLBACK, where a
// refused row ends the whole transaction. The search is broad on purpose of caution: a column
// called rollback_date also gives true.
bool RefusalMayRollBack(sqlite3* db, std::string_view table, Dialect dialect) {
    auto stmt = Prepare(db,
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE "
                        "AND upper(sql) LIKE '%ROLLBACK%'",
                        dialect);
    BindText(stmt.get(), 1, table);
    Step(db, stmt.get(), dialect);
    return sqlite3_column_int(stmt.get(), 0) != 0;
}

// Rebuilds the rules of every recorded table when the stored rules version is missing or
// different, and otherwise only of tables whose insert trigger does not call the checks-off
// function. The names are collected first, so the triggers change only after the reading is over.
void UpgradeRules(sqlite3* db, Dialect dialect) {
    // The rebuilt triggers convert values with these functions, also while this upgrade runs.
    RegisterStoreFunctions(db);
    if (dialect == Dialect::Jet) RegisterJetText(db);
    std::vector<std::string> tables;
    // Files written before values were converted when stored: every table's rules are rebuilt, and
    // Yes/No columns that hold Null take No.
    const bool convertOnStore = HasTables(db) && ReadSetting(db, kRulesSetting) != kRulesVersion;
    if (convertOnStore) {
        // The join drops records whose table is no longer in the file; RebuildRules would raise on
        // them and stop the whole upgrade.
        auto stmt = Prepare(db,
                            "SELECT DISTINCT c.table_name FROM __cv_columns AS c JOIN sqlite_master AS m ON "
                            "m.type = 'table' AND m.name = c.table_name COLLATE NOCASE",
                            dialect);
        while (Step(db, stmt.get(), dialect))
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    } else {
        // The underscores are escaped because LIKE takes a bare one for any character. With
        // ESCAPE, SQLite calls like() with three arguments, a form that RegisterJetText does not
        // replace.
        auto stmt = Prepare(db,
                            "SELECT tbl_name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '\\_\\_cv\\_ins\\_%' "
                            "ESCAPE '\\' AND instr(sql, ?) = 0",
                            dialect);
        BindText(stmt.get(), 1, kChecksOffFunction);
        while (Step(db, stmt.get(), dialect))
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    }
    // A file with records to convert but no tables left still goes on, so that its rules version
    // gets written.
    if (tables.empty() && !convertOnStore) return;
    // A savepoint works both inside a transaction the caller has open and without one.
    Run(db, "SAVEPOINT cv_upgrade_rules", dialect);
    try {
        for (const auto& table : tables) {
            RebuildRules(db, table, dialect);
            if (dialect == Dialect::Jet) SetMissingYesNo(db, table, dialect);
        }
        if (convertOnStore) {
            // Indexes kept in SQLite's own NOCASE order are put in Jet's (the same for ASCII texts).
            if (dialect == Dialect::Jet) Run(db, "REINDEX NOCASE", dialect);
            // Written inside the savepoint, so the version and the rebuilt rules are kept or
            // undone together.
            WriteSetting(db, kRulesSetting, std::string(kRulesVersion), dialect);
        }
        Run(db, "RELEASE cv_upgrade_rules", dialect);
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE. The result
        // is ignored so that the first error is the one raised.
        sqlite3_exec(db, "ROLLBACK TO cv_upgrade_rules; RELEASE cv_upgrade_rules", nullptr, nullptr, nullptr);
        throw;
    }
}

// Touches only rows where the value is missing; 0 is the stored form of No.
void SetMissingYesNo(sqlite3* db, std::string_view table, Dialect dialect) {
    for (const auto& c : ReadColumns(db, table, dialect))
        if (c.type == type::kBoolean)
            Run(db, "UPDATE " + QuoteName(table) + " SET " + QuoteName(c.name) + " = 0 WHERE " + QuoteName(c.name) +
                        " IS NULL",
                dialect);
}

// Numbers the rows by their place in rowid order, replacing what the column held: rowids 3, 7 and
// 9 become 1, 2 and 3, and the counter goes to 4. The count runs once per row, so the time grows
// with the square of the table's size.
void NumberExistingRows(sqlite3* db, std::string_view table, std::string_view column, Dialect dialect) {
    const std::string t = QuoteName(table), c = QuoteName(column);
    Run(db, "UPDATE " + t + " SET " + c + " = (SELECT count(*) FROM " + t + " AS o WHERE o.rowid <= " + t + ".rowid)",
        dialect);
    // Changes nothing unless the column already has its record, so WriteColumn has to come first.
    Run(db, "UPDATE __cv_columns SET next_counter = (SELECT count(*) FROM " + t + ") + 1 WHERE table_name = " +
                QuoteLiteral(table) + " AND name = " + QuoteLiteral(column),
        dialect);
}

// A missing settings table, a missing key and a stored Null all give no value. UpgradeRules relies
// on this: no value differs from the current rules version and so starts the conversion.
std::optional<std::string> ReadSetting(sqlite3* db, std::string_view key) {
    if (!StoredTableName(db, kSettingsTable)) return std::nullopt;
    auto stmt = Prepare(db, "SELECT value FROM __cv_settings WHERE key = ?", Dialect::Jet);
    BindText(stmt.get(), 1, key);
    if (!Step(db, stmt.get(), Dialect::Jet) || sqlite3_column_type(stmt.get(), 0) == SQLITE_NULL) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
}

// Creates the side tables when needed and replaces an earlier value of the key. No value is stored
// as Null, which ReadSetting reports like a missing key.
void WriteSetting(sqlite3* db, std::string_view key, std::optional<std::string> value, Dialect dialect) {
    EnsureTables(db, dialect);
    auto stmt = Prepare(db, "INSERT OR REPLACE INTO __cv_settings (key, value) VALUES (?, ?)", dialect);
    BindText(stmt.get(), 1, key);
    if (value) BindText(stmt.get(), 2, *value);
    else sqlite3_bind_null(stmt.get(), 2);
    Step(db, stmt.get(), dialect);
}

}  // namespace cv::ado::sqlite::meta
