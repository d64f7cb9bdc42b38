/*
 * Reads the list of tables and columns through the ODBC catalogue functions and changes the schema
 * by building DDL text that the session runs. Both directions meet in ColumnInfo: Columns fills it
 * from what the driver reports, and ColumnDefinitionSql turns it back into SQL for creating,
 * adding and altering a column. Identifiers pass through the session's QuoteIdentifier before they
 * enter a statement. SQL Server takes its own path for renaming a column and is the one dialect
 * where a column property can be changed.
 */
#include "platform/ado/odbc/OdbcCatalog.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/odbc/OdbcCall.h"
#include "platform/ado/odbc/OdbcSession.h"
#include "platform/ado/odbc/OdbcTypes.h"

namespace cv::ado::odbc {

namespace {

// A catalogue column read as text (every driver can give that); empty for NULL.
std::string TextColumn(const StatementHandle& stmt, SQLUSMALLINT column) {
    char text[1024] = {};
    SQLLEN indicator = 0;
    CV_ODBC_CALL(stmt, SQLGetData, stmt.get(), column, SQL_C_CHAR, text, sizeof text, &indicator);
    return indicator == SQL_NULL_DATA ? std::string() : std::string(text);
}

// Going through text lets one reader serve every numeric column. A NULL arrives as empty text,
// which from_chars does not parse, so the result stays 0.
int64_t NumberColumn(const StatementHandle& stmt, SQLUSMALLINT column) {
    std::string text = TextColumn(stmt, column);
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A name as a catalogue-function argument: the search wildcards "_" and "%" escaped, so that
// "A_B" does not also find "AXB".
std::string SearchName(const std::string& name, const std::string& escape) {
    // Without an escape from the driver the name goes out as it is, and Columns drops the rows of
    // other tables that the wildcards let in.
    if (escape.empty()) return name;
    std::string out;
    for (char c : name) {
        // The escape character is itself escaped: with a backslash as escape, A_B becomes A\_B and
        // a backslash in the name is doubled.
        if (c == '_' || c == '%' || escape.find(c) == 0) out += escape;
        out += c;
    }
    return out;
}

// Tables the engine keeps for itself.
bool IsBookkeeping(const std::string& schema, const std::string& name) {
    std::string s = AsciiLowerCase(schema);
    return s == "sys" || s == "information_schema" || AsciiLowerCase(name).starts_with("sqlite_");
}

}  // namespace

// Nullability is spelled out both ways, so the server's default for a column that says nothing
// never decides it.
std::string ColumnDefinitionSql(const OdbcSession& session, const ColumnInfo& column) {
    return session.QuoteIdentifier(column.name) + " " + DdlTypeText(column) + (column.nullable ? " NULL" : " NOT NULL");
}

std::string CreateTableSql(const OdbcSession& session, const std::string& name, const std::vector<ColumnInfo>& columns) {
    std::string sql = "CREATE TABLE " + session.QuoteIdentifier(name) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + ColumnDefinitionSql(session, columns[i]);
    return sql + ")";
}

std::vector<TableInfo> OdbcCatalog::Tables() {
    StatementHandle stmt = session_.NewStatement();
    // A string of its own rather than a literal, because ODBC takes the argument as a non-const
    // pointer. The null catalogue, schema and name leave the search unrestricted.
    std::string types = "TABLE,VIEW,SYSTEM TABLE";
    CV_ODBC_CALL(stmt, SQLTables, stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0,
                 reinterpret_cast<SQLCHAR*>(types.data()), SQL_NTS);
    std::vector<TableInfo> tables;
    while (CV_ODBC_CALL(stmt, SQLFetch, stmt.get())) {
        std::string schema = TextColumn(stmt, 2);
        std::string name = TextColumn(stmt, 3);
        std::string type = TextColumn(stmt, 4);
        // System tables were asked for too, so this test is what keeps the engine's own tables
        // out; other system tables stay in the list with their type.
        if (!IsBookkeeping(schema, name)) tables.push_back(TableInfo{name, type});
    }
    return tables;
}

std::vector<ColumnInfo> OdbcCatalog::Columns(const std::string& table) {
    StatementHandle stmt = session_.NewStatement();
    std::string pattern = SearchName(table, session_.SearchEscape());
    CV_ODBC_CALL(stmt, SQLColumns, stmt.get(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(pattern.data()),
                 SQL_NTS, nullptr, 0);
    std::vector<std::pair<int64_t, ColumnInfo>> found;
    std::string wanted = AsciiLowerCase(table);
    while (CV_ODBC_CALL(stmt, SQLFetch, stmt.get())) {
        // Columns 3..17 of SQLColumns, read in order as drivers require.
        std::string tableName = TextColumn(stmt, 3);
        std::string name = TextColumn(stmt, 4);
        auto sqlType = static_cast<SQLSMALLINT>(NumberColumn(stmt, 5));
        std::string typeName = TextColumn(stmt, 6);
        int64_t size = NumberColumn(stmt, 7);
        int digits = static_cast<int>(NumberColumn(stmt, 9));
        // A driver that answers "unknown" counts as nullable, since only a definite no makes the
        // column required.
        bool nullable = NumberColumn(stmt, 11) != SQL_NO_NULLS;
        int64_t position = NumberColumn(stmt, 17);
        if (AsciiLowerCase(tableName) != wanted) continue;  // a driver that ignored the escape
        found.emplace_back(position, DescribeColumn(name, typeName, sqlType, size, digits, nullable));
    }
    // SQLColumns reports an unknown table as an empty result, not as an error, so the absence of
    // rows is what tells that the table is missing.
    if (found.empty())
        throw ProviderFailure(cv::err::kNoTable, "Table '" + table + "' does not exist in the catalog.");
    // Columns are put in order of their ordinal position. The stable sort keeps the driver's order
    // where positions are equal, as when they all read as 0.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ColumnInfo> columns;
    for (auto& [position, column] : found) columns.push_back(std::move(column));
    return columns;
}

void OdbcCatalog::AppendTable(const std::string& name, const std::vector<ColumnInfo>& columns) {
    session_.Run(CreateTableSql(session_, name, columns));
}

void OdbcCatalog::DeleteTable(const std::string& name) { session_.Run("DROP TABLE " + session_.QuoteIdentifier(name)); }

void OdbcCatalog::AppendColumn(const std::string& table, const ColumnInfo& column) {
    // The word COLUMN is left out after ADD because SQL Server does not accept it there, while
    // PostgreSQL and SQLite treat it as optional.
    session_.Run("ALTER TABLE " + session_.QuoteIdentifier(table) + " ADD " + ColumnDefinitionSql(session_, column));
}

void OdbcCatalog::DeleteColumn(const std::string& table, const std::string& column) {
    session_.Run("ALTER TABLE " + session_.QuoteIdentifier(table) + " DROP COLUMN " + session_.QuoteIdentifier(column));
}

void OdbcCatalog::RenameColumn(const std::string& table, const std::string& from, const std::string& to) {
    if (session_.SqlDialect() != Dialect::SqlServer) {
        session_.Run("ALTER TABLE " + session_.QuoteIdentifier(table) + " RENAME COLUMN " +
                     session_.QuoteIdentifier(from) + " TO " + session_.QuoteIdentifier(to));
        return;
    }
    // sp_rename takes the names as values: they travel as parameters, not as SQL text.
    StatementHandle stmt = session_.NewStatement();
    // The first argument is a qualified name that the procedure parses, so its parts are quoted
    // and a dot inside a name does not split it. The new name is taken literally: quoted, it would
    // keep the quotes as part of the column's name.
    std::string object = session_.QuoteIdentifier(table) + "." + session_.QuoteIdentifier(from);
    std::string newName = to;
    // Binding stores only addresses, which the driver reads when the statement executes. Both
    // strings and both lengths must therefore stay alive and unchanged until SQLExecDirect below.
    SQLLEN objectLength = static_cast<SQLLEN>(object.size()), nameLength = static_cast<SQLLEN>(newName.size());
    CV_ODBC_CALL(stmt, SQLBindParameter, stmt.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_WVARCHAR,
                 std::max<SQLULEN>(object.size(), 1), 0, object.data(), objectLength, &objectLength);
    CV_ODBC_CALL(stmt, SQLBindParameter, stmt.get(), 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_WVARCHAR,
                 std::max<SQLULEN>(newName.size(), 1), 0, newName.data(), nameLength, &nameLength);
    std::string sql = "EXEC sp_rename ?, ?, 'COLUMN'";
    session_.LogStatement(sql);
    CV_ODBC_CALL(stmt, SQLExecDirect, stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
    // A procedure can return several results, and an error behind the first one surfaces only when
    // the driver moves on to it. Running to no-data lets Check raise such an error.
    while (CV_ODBC_CALL(stmt, SQLMoreResults, stmt.get())) {
    }
}

void OdbcCatalog::SetColumnProperty(const std::string& table, const std::string& column, const std::string& property,
                                    const Variant& value) {
    // Nullability on SQL Server is the only change supported; any other property or dialect is
    // answered as an unknown item.
    if (AsciiLowerCase(property) != AsciiLowerCase(kPropNullable) || session_.SqlDialect() != Dialect::SqlServer)
        throw ProviderFailure(cv::err::kItemNotFound,
                              "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    std::optional<ColumnInfo> current;
    // ALTER COLUMN restates the whole definition, so the column's present type and size are read
    // back first and only the nullability is replaced.
    for (ColumnInfo& c : Columns(table))
        if (AsciiLowerCase(c.name) == AsciiLowerCase(column)) current = std::move(c);
    if (!current)
        throw ProviderFailure(cv::err::kItemNotFound,
                              "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    current->nullable = value.CBool();
    current->autoIncrement = false;  // ALTER COLUMN cannot restate IDENTITY; the column keeps it
    session_.Run("ALTER TABLE " + session_.QuoteIdentifier(table) + " ALTER COLUMN " +
                 ColumnDefinitionSql(session_, *current));
}

}  // namespace cv::ado::odbc
