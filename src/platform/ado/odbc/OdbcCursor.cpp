/*
 * Reads a statement's rows one at a time, forward only. The constructor describes the result
 * columns, from the driver first and, for generic sources, from the session's catalogue; Fetch
 * then runs the statement if that is still to be done and copies each row into row_. Value answers
 * from that copy and does not go back to the driver. An empty row_ stands for "no current record",
 * both before the first Fetch and after the last row.
 */
#include "platform/ado/odbc/OdbcCursor.h"

#include <algorithm>
#include <cctype>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/ado/odbc/OdbcCall.h"
#include "platform/ado/odbc/OdbcSession.h"
#include "platform/ado/odbc/OdbcTypes.h"
#include "platform/ado/odbc/OdbcValues.h"

namespace cv::ado::odbc {

namespace {

constexpr int32_t kNoCurrentRecord = 3021;

std::string TextAttribute(const StatementHandle& stmt, SQLUSMALLINT column, SQLUSMALLINT field) {
    char text[512] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLColAttribute(stmt.get(), column, field, text, sizeof text, &length, nullptr);
    // Attributes a driver does not keep are left empty rather than failing the whole query.
    return SQL_SUCCEEDED(rc) ? std::string(text) : std::string();
}

// A failed call gives 0, which the autonumber test in DescribeResult reads as "not autonumbered".
SQLLEN NumberAttribute(const StatementHandle& stmt, SQLUSMALLINT column, SQLUSMALLINT field) {
    SQLLEN value = 0;
    SQLRETURN rc = SQLColAttribute(stmt.get(), column, field, nullptr, 0, nullptr, &value);
    return SQL_SUCCEEDED(rc) ? value : 0;
}

// Drivers that do not tell whether a result column takes NULL (SQLite's calls every column
// nullable) leave the field rules to the catalogue: the base column's nullability and autonumbering.
void TakeRulesFromCatalogue(OdbcSession& session, std::vector<ColumnInfo>& columns) {
    // The last table asked for is kept, so neighbouring columns of one table share a single
    // catalogue query. A failed lookup is remembered too, as an empty list, and is not tried again
    // for the next column of that table.
    std::string table;
    std::vector<ColumnInfo> catalogued;
    for (ColumnInfo& column : columns) {
        if (column.baseTable.empty()) continue;
        if (column.baseTable != table) {
            table = column.baseTable;
            try {
                catalogued = session.Catalog().Columns(table);
            } catch (const ComError&) {
                catalogued.clear();  // a view or a vanished table: keep what the driver said
            }
        }
        for (const ColumnInfo& c : catalogued) {
            if (AsciiLowerCase(c.name) != AsciiLowerCase(column.baseColumn)) continue;
            column.nullable = c.nullable;
            // The flag is cleared before it is set again, so attributes and nullable agree even
            // when the driver had said otherwise.
            column.attributes = (column.attributes & ~kColNullable) | (c.nullable ? kColNullable : 0);
            column.autoIncrement = column.autoIncrement || c.autoIncrement;
        }
    }
}

std::vector<ColumnInfo> DescribeResult(OdbcSession& session, const StatementHandle& stmt, const std::string& sql) {
    bool anyNullable = false;
    SQLSMALLINT count = 0;
    CV_ODBC_CALL(stmt, SQLNumResultCols, stmt.get(), &count);
    std::string fallbackTable = SingleSourceTable(sql);
    std::vector<ColumnInfo> columns;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        char name[256] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        CV_ODBC_CALL(stmt, SQLDescribeCol, stmt.get(), i, reinterpret_cast<SQLCHAR*>(name), sizeof name, &nameLength,
                     &sqlType, &size, &digits, &nullable);
        std::string typeName = TextAttribute(stmt, i, SQL_DESC_TYPE_NAME);
        // SQL_NULLABLE_UNKNOWN counts as nullable here, and also sets anyNullable below, which
        // sends a generic source to its catalogue.
        ColumnInfo column =
            DescribeColumn(name, typeName, sqlType, static_cast<int64_t>(size), digits, nullable != SQL_NO_NULLS);
        column.autoIncrement = column.autoIncrement || NumberAttribute(stmt, i, SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
        column.baseColumn = TextAttribute(stmt, i, SQL_DESC_BASE_COLUMN_NAME);
        if (column.baseColumn.empty()) column.baseColumn = column.name;
        column.baseTable = TextAttribute(stmt, i, SQL_DESC_BASE_TABLE_NAME);
        if (column.baseTable.empty()) column.baseTable = TextAttribute(stmt, i, SQL_DESC_TABLE_NAME);
        if (column.baseTable.empty()) column.baseTable = fallbackTable;
        columns.push_back(std::move(column));
        anyNullable = anyNullable || nullable != SQL_NO_NULLS;
    }
    // SQL Server's drivers describe result columns fully (and a second statement would find the
    // connection busy with this one's rows); other drivers may call every column nullable.
    if (anyNullable && session.SqlDialect() == Dialect::Generic) TakeRulesFromCatalogue(session, columns);
    return columns;
}

}  // namespace

// Finds the table of a simple SELECT, or returns an empty string when unsure. "SELECT * FROM
// [Order Details] WHERE x=1" has " from " at 8, so the name starts at 14 and gives "Order
// Details"; "SELECT a FROM t, u" leaves ", u" and gives nothing, as does "dbo.t". Positions found
// in the lowered copy are used in sql, so lowering must keep the length.
std::string SingleSourceTable(const std::string& sql) {
    std::string lower = AsciiLowerCase(sql);
    auto from = lower.find(" from ");
    if (!lower.starts_with("select ") || from == std::string::npos) return {};
    std::size_t at = from + 6;
    while (at < sql.size() && sql[at] == ' ') ++at;
    std::string name;
    if (at < sql.size() && (sql[at] == '[' || sql[at] == '"')) {
        char close = sql[at] == '[' ? ']' : '"';
        for (++at; at < sql.size(); ++at) {
            // A doubled closing mark is one character of the name: "[a]]b]" gives "a]b".
            if (sql[at] == close) {
                if (at + 1 < sql.size() && sql[at + 1] == close) {
                    name += close;
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            name += sql[at];
        }
    } else {
        while (at < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[at])) || sql[at] == '_' ||
                                   static_cast<unsigned char>(sql[at]) >= 0x80))
            name += sql[at++];
    }
    // Anything but a WHERE or ORDER BY after the name (a join, a second table) reads more than one.
    std::string rest = lower.substr(std::min(at, lower.size()));
    // When only blanks remain, the search returns npos and erase empties the text, so the name is
    // accepted.
    rest.erase(0, rest.find_first_not_of(" \t\r\n"));
    if (!rest.empty() && !rest.starts_with("where ") && !rest.starts_with("order by ") && rest != ";") return {};
    return name;
}

// Members are initialised in the order the class declares them, so session_ and stmt_ must be
// declared ahead of columns_, whose initialiser reads both.
OdbcCursor::OdbcCursor(std::shared_ptr<OdbcSession> session, StatementHandle stmt, bool executed, const std::string& sql)
    : session_(std::move(session)), stmt_(std::move(stmt)), executed_(executed), columns_(DescribeResult(*session_, stmt_, sql)) {}

// With executed_ false, the first call runs the statement, so its errors surface here and not in
// the constructor. After the end, further calls return false without touching the closed cursor.
bool OdbcCursor::Fetch() {
    if (done_) return false;
    if (!executed_) {
        CV_ODBC_CALL(stmt_, SQLExecute, stmt_.get());
        executed_ = true;
    }
    if (!CV_ODBC_CALL(stmt_, SQLFetch, stmt_.get())) {
        // Past the last row: release the result so the connection is free for other statements.
        done_ = true;
        row_.clear();
        SQLCloseCursor(stmt_.get());
        return false;
    }
    row_.clear();
    row_.reserve(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i)
        row_.push_back(ReadValue(stmt_, static_cast<SQLUSMALLINT>(i + 1), columns_[i].type));
    return true;
}

// The index is checked before the row, so an unknown column is reported as such even when there is
// no current record.
Variant OdbcCursor::Value(std::size_t index) const {
    if (index >= columns_.size())
        throw ComError(cv::err::kItemNotFound,
                       "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    if (row_.empty())
        throw ComError(kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted. "
                                         "Requested operation requires a current record.");
    return row_[index];
}

}  // namespace cv::ado::odbc
