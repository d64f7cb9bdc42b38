/*
 * Lists and changes the tables and columns of a SQLite file and keeps the metadata and rules
 * stored beside them in step. Catalogue calls turn a ColumnInfo into a DdlColumn through
 * ToDdlColumn, parsed statements enter through Run, and both meet in the same private methods for
 * creating, extending and dropping tables. A change first calls BeforeChange, settles the stored
 * table name, opens a Transaction, runs the SQL, updates the metadata and, if the table remains,
 * rebuilds its rules. Commit comes last, so an exception on the way leaves the change uncommitted.
 * The dialect decides the declared types, the comparison of texts and the wording of errors.
 */
#include "platform/ado/sqlite/SqliteCatalog.h"

#include "platform/ado/CollectionLookup.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/sqlite/SqliteCall.h"
#include "platform/ado/sqlite/SqliteErrors.h"
#include "platform/ado/sqlite/SqliteMetadata.h"
#include "platform/ado/sqlite/SqliteTypes.h"

namespace cv::ado::sqlite {

namespace {

// Gives name, storage type, collation and extra as one piece of SQL. The extra text must bring its
// own leading space, as " UNIQUE" does, because nothing is put in front of it here. Nullability is
// not declared: it is kept in the metadata instead.
std::string ColumnDefinition(const DdlColumn& column, Dialect dialect) {
    // The target keeps dates as ISO texts: declared as what they are for other tools.
    const std::string_view storage = dialect == Dialect::Target && IsDateType(column.info.type)
                                         ? std::string_view("DATETIME")
                                         : TraitsOf(column.info.type).storage;
    // Jet compares texts without regard to case (NOCASE is Jet's comparison on our connections).
    const char* collation = dialect == Dialect::Jet && IsTextType(column.info.type) ? " COLLATE NOCASE" : "";
    return QuoteName(column.info.name) + " " + std::string(storage) + collation + column.extra;
}

bool HasPlaceholder(sqlite3* db, const std::string& table) {
    auto stmt = Prepare(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?", Dialect::Target);
    BindText(stmt.get(), 1, table);
    BindText(stmt.get(), 2, meta::kPlaceholderColumn);
    return Step(db, stmt.get(), Dialect::Target);
}

}  // namespace

// The column is taken by value and normalised in place. A fixed size from the type's traits
// replaces whatever size the caller gave.
DdlColumn ToDdlColumn(ColumnInfo c, Dialect dialect) {
    const TypeTraits& traits = TraitsOf(c.type);
    if (traits.fixedSize != 0) c.definedSize = traits.fixedSize;
    // Long texts and binaries take the traits' size even when it is 0, so a size asked for by the
    // caller is dropped.
    if (IsLongTextType(c.type) || IsBinaryType(c.type)) c.definedSize = traits.fixedSize;
    // An ordinary text without a usable size gets 255: a size of 0 becomes 255, while 50 stays 50.
    if (IsTextType(c.type) && !IsLongTextType(c.type) && c.definedSize <= 0) c.definedSize = 255;
    if (c.precision == 0) c.precision = traits.precision;
    // The attribute bits decide here, not the incoming nullable member. The bits are then built
    // anew below from the type and this result, so other bits the caller passed are lost.
    c.nullable = (c.attributes & kColNullable) != 0;
    if (dialect == Dialect::Jet) c.allowZeroLength = c.allowZeroLength.value_or(false);
    else c.allowZeroLength.reset();
    c.attributes = (traits.fixed ? kColFixed : 0) | (c.nullable ? kColNullable : 0);
    return DdlColumn{std::move(c), {}};
}

// Returns the name as the schema stores it, which later SQL and metadata calls must use instead of
// the caller's spelling. A hidden table is reported as missing.
std::string SqliteCatalog::RequireTable(const std::string& name) {
    auto stored = meta::StoredTableName(db_, name);
    if (!stored || meta::IsHiddenTable(*stored))
        throw ProviderFailure({MapSqliteError(SQLITE_ERROR, "no such table: " + name, dialect_)});
    return *stored;
}

// The log hears the statement after it has run, so one that throws is not logged.
void SqliteCatalog::RunTableStatement(const std::string& sql) {
    sqlite::Run(db_, sql, dialect_);
    if (logging_ && log_) log_(sql);
}

namespace {

// Marks the span of one catalogue method, so that its table statements are logged.
class LoggingSpan {
public:
    // Remembers the earlier value instead of clearing the flag at the end, so a span inside
    // another leaves the outer one logging. The destructor also restores it when an exception
    // leaves the method.
    explicit LoggingSpan(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~LoggingSpan() { flag_ = was_; }
    LoggingSpan(const LoggingSpan&) = delete;
    LoggingSpan& operator=(const LoggingSpan&) = delete;

private:
    bool& flag_;
    bool was_;
};

}  // namespace

std::vector<TableInfo> SqliteCatalog::Tables() { return meta::ReadTables(db_, dialect_); }

std::vector<ColumnInfo> SqliteCatalog::Columns(const std::string& table) {
    return meta::ReadColumns(db_, table, dialect_);
}

// The name checks come before the transaction, so a refused name leaves nothing to undo. The
// metadata is written under the given name, since no stored spelling exists yet.
void SqliteCatalog::CreateTable(const std::string& name, const std::vector<DdlColumn>& columns,
                                const std::vector<std::string>& constraints) {
    BeforeChange();
    if (meta::IsHiddenTable(name))
        throw ProviderFailure(err::kErrorsInCommand, "The name '" + name + "' is reserved for the database itself.");
    if (meta::StoredTableName(db_, name))
        throw ProviderFailure(err::kErrorsInCommand, dialect_ == Dialect::Jet
                                                         ? "Table '" + name + "' already exists."
                                                         : "There is already an object named '" + name +
                                                               "' in the database.");
    if (columns.empty() && dialect_ == Dialect::Target)
        throw ProviderFailure(err::kErrorsInCommand, "CREATE TABLE must have at least one column.");
    Transaction transaction(db_, dialect_);
    // The metadata tables have to exist before WriteColumn fills them further down.
    meta::EnsureTables(db_, dialect_);
    std::string sql = "CREATE TABLE " + QuoteName(name) + " (";
    // SQLite has no tables without columns, so an empty table gets a placeholder, which AddColumns
    // removes later. It also gives the constraints below something to follow, as they start with a
    // comma.
    if (columns.empty()) sql += QuoteName(meta::kPlaceholderColumn);
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + ColumnDefinition(columns[i], dialect_);
    for (const auto& constraint : constraints) sql += ", " + constraint;
    sql += ")";
    RunTableStatement(sql);
    for (const auto& column : columns) meta::WriteColumn(db_, name, column.info, dialect_);
    // Comes after the metadata of the new columns is in place, so the rules are built with the
    // columns known.
    meta::RebuildRules(db_, name, dialect_);
    transaction.Commit();
}

void SqliteCatalog::AddColumns(const std::string& tableName, const std::vector<DdlColumn>& columns) {
    BeforeChange();
    const std::string table = RequireTable(tableName);
    Transaction transaction(db_, dialect_);
    meta::EnsureTables(db_, dialect_);
    // The rules go before the table changes and come back at the end, so the steps between, which
    // also update existing rows, run without them.
    meta::DropRules(db_, table, dialect_);
    for (const auto& column : columns) {
        RunTableStatement("ALTER TABLE " + QuoteName(table) + " ADD COLUMN " + ColumnDefinition(column, dialect_));
        meta::WriteColumn(db_, table, column.info, dialect_);
        // The existing rows take No: a Jet Yes/No value is never Null.
        if (dialect_ == Dialect::Jet && column.info.type == type::kBoolean)
            meta::SetMissingYesNo(db_, table, dialect_);
        // Rows already in the table have no number of their own in the new column, so they are
        // numbered now.
        if (column.info.autoIncrement) meta::NumberExistingRows(db_, table, column.info.name, dialect_);
    }
    // The placeholder can go only after the real columns are in, because SQLite refuses to drop a
    // table's last column. The statement bypasses RunTableStatement, so the log does not show this
    // internal column.
    if (HasPlaceholder(db_, table))
        sqlite::Run(db_, "ALTER TABLE " + QuoteName(table) + " DROP COLUMN " + QuoteName(meta::kPlaceholderColumn),
                    dialect_);
    meta::RebuildRules(db_, table, dialect_);
    transaction.Commit();
}

void SqliteCatalog::DropTable(const std::string& name, bool ifExists) {
    BeforeChange();
    auto stored = meta::StoredTableName(db_, name);
    // IF EXISTS excuses a table that is not there. A hidden table is found here, so it goes on to
    // RequireTable and fails even with IF EXISTS.
    if (!stored && ifExists) return;
    const std::string table = RequireTable(name);
    Transaction transaction(db_, dialect_);
    // No DropRules is needed first, since SQLite removes a table's triggers together with the
    // table.
    RunTableStatement("DROP TABLE " + QuoteName(table));
    meta::ForgetTable(db_, table, dialect_);
    transaction.Commit();
}

void SqliteCatalog::AppendTable(const std::string& name, const std::vector<ColumnInfo>& columns) {
    LoggingSpan span(logging_);
    std::vector<DdlColumn> ddl;
    for (const auto& column : columns) ddl.push_back(ToDdlColumn(column, dialect_));
    CreateTable(name, ddl, {});
}

void SqliteCatalog::DeleteTable(const std::string& name) {
    LoggingSpan span(logging_);
    DropTable(name, false);
}

void SqliteCatalog::AppendColumn(const std::string& table, const ColumnInfo& column) {
    LoggingSpan span(logging_);
    AddColumns(table, {ToDdlColumn(column, dialect_)});
}

void SqliteCatalog::DeleteColumn(const std::string& tableName, const std::string& column) {
    BeforeChange();
    LoggingSpan span(logging_);
    const std::string table = RequireTable(tableName);
    Transaction transaction(db_, dialect_);
    // SQLite refuses to drop a column that a trigger still mentions, so the rule triggers must be
    // gone before the ALTER TABLE.
    meta::DropRules(db_, table, dialect_);
    RunTableStatement("ALTER TABLE " + QuoteName(table) + " DROP COLUMN " + QuoteName(column));
    meta::ForgetColumn(db_, table, column, dialect_);
    meta::RebuildRules(db_, table, dialect_);
    transaction.Commit();
}

void SqliteCatalog::RenameColumn(const std::string& tableName, const std::string& from, const std::string& to) {
    BeforeChange();
    LoggingSpan span(logging_);
    const std::string table = RequireTable(tableName);
    Transaction transaction(db_, dialect_);
    meta::DropRules(db_, table, dialect_);
    RunTableStatement("ALTER TABLE " + QuoteName(table) + " RENAME COLUMN " + QuoteName(from) + " TO " + QuoteName(to));
    // The metadata has to carry the new name before the rules are rebuilt, or they would be built
    // for a column that no longer exists.
    meta::RenameColumn(db_, table, from, to, dialect_);
    meta::RebuildRules(db_, table, dialect_);
    transaction.Commit();
}

// Changes a column's kept metadata and its rules; the column's declaration in SQLite's schema
// stays as it is, so no ALTER TABLE is run or logged.
void SqliteCatalog::SetColumnProperty(const std::string& tableName, const std::string& column,
                                      const std::string& property, const Variant& value) {
    BeforeChange();
    const std::string table = RequireTable(tableName);
    std::vector<ColumnInfo> columns = meta::ReadColumns(db_, table, dialect_);
    // Points into the columns vector, which must not grow or be reassigned while target is in use.
    ColumnInfo* target = nullptr;
    for (auto& c : columns)
        if (SameName(c.name, column)) target = &c;
    if (!target)
        throw ProviderFailure(err::kItemNotFound, "Item cannot be found in the collection corresponding to the "
                                                  "requested name or ordinal.");
    const bool flag = value.CBool();
    // A property a column of its type does not have: zero-length texts on a column that holds no
    // text, numbering on a column that holds no whole numbers.
    const bool wholeNumber = target->type == type::kInteger || target->type == type::kSmallInt ||
                             target->type == type::kUnsignedTinyInt || target->type == type::kBigInt;
    // Just switching such a property on is refused here; switching it off goes on to the branches
    // below.
    if (flag && ((SameName(property, kPropAllowZeroLength) && !IsTextType(target->type)) ||
                 (SameName(property, kPropAutoincrement) && !wholeNumber)))
        throw ProviderFailure(err::kErrorsOccurred, "Multiple-step OLE DB operation generated errors. The property '" +
                                                        property + "' cannot be set on column '" + target->name + "'.");
    // In the other dialect this property falls through to the last branch and is reported as not
    // found, matching ToDdlColumn, which clears it there.
    if (SameName(property, kPropAllowZeroLength) && dialect_ == Dialect::Jet) {
        target->allowZeroLength = flag;
    } else if (SameName(property, kPropNullable)) {
        target->nullable = flag;
        // The attribute bit and the nullable member state the same thing and must change together.
        target->attributes = (target->attributes & ~kColNullable) | (flag ? kColNullable : 0);
    } else if (SameName(property, kPropAutoincrement)) {
        target->autoIncrement = flag;
    } else {
        throw ProviderFailure(err::kItemNotFound, "Item cannot be found in the collection corresponding to the "
                                                  "requested name or ordinal.");
    }
    Transaction transaction(db_, dialect_);
    meta::WriteColumn(db_, table, *target, dialect_);
    // Moves the counter past the numbers already used. With a highest value of 7 and a counter of
    // 5 it becomes max(5, 7 + 1) = 8; an empty table gives 0 + 1 = 1. The outer max keeps a
    // counter that is already higher, so repeating this does no harm.
    if (target->autoIncrement)
        sqlite::Run(db_, "UPDATE __cv_columns SET next_counter = max(next_counter, (SELECT ifnull(max(" +
                             QuoteName(target->name) + "), 0) + 1 FROM " + QuoteName(table) +
                             ")) WHERE table_name = " + QuoteLiteral(table) + " AND name = " +
                             QuoteLiteral(target->name),
                    dialect_);
    meta::RebuildRules(db_, table, dialect_);
    transaction.Commit();
}

// Hands a parsed statement to the method that does the work.
void SqliteCatalog::Run(const DdlStatement& ddl) {
    switch (ddl.kind) {
        case DdlStatement::Kind::CreateTable:
            CreateTable(ddl.table, ddl.columns, ddl.tableConstraints);
            break;
        case DdlStatement::Kind::AddColumns:
            AddColumns(ddl.table, ddl.columns);
            break;
        case DdlStatement::Kind::DropColumn:
            DeleteColumn(ddl.table, ddl.column);
            break;
        case DdlStatement::Kind::DropTable:
            DropTable(ddl.table, ddl.ifExists);
            break;
        case DdlStatement::Kind::SetPassword:
            break;  // the session handles it
    }
}

}  // namespace cv::ado::sqlite
