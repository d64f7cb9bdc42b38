#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/odbc/OdbcConnectString.h"

namespace cv::ado::odbc {

// What differs between the servers an ODBC connection can reach: how names are quoted, how our
// SQL (written in SQL Server's words: bracketed names, its type names) reads on the server, how
// an insert gives an identity column its value and how a build takes the target for itself. One
// file per server implements it; the session and the inserter only ask.
class DialectRules {
public:
    virtual ~DialectRules() = default;

    virtual std::string QuoteIdentifier(std::string_view name) const = 0;

    // Our SQL text as this server takes it; unchanged where the server reads SQL Server's forms.
    virtual std::string Translate(const std::string& sql) const { return sql; }

    // True when an insert that gives the identity column a value must first switch the table over
    // (and back afterwards) with IdentityInsertSql.
    virtual bool SwitchesIdentityInsert() const { return false; }
    virtual std::string IdentityInsertSql(const std::string& quotedTable, bool on) const;

    // A statement run once after rows gave the identity column their own values, so that the next
    // row numbered by the server follows the highest value given. Its two ? take the table's name
    // (as the server spells it in text) and the column's name. Empty: the server needs none.
    virtual std::string AfterGivenIdentitySql(const std::string& quotedTable, const std::string& quotedColumn) const;

    // A query giving the names of a table's identity columns, for servers whose catalogue
    // functions do not mark them; its ? takes the table's name as the server spells it in text.
    // Empty: the catalogue marks them.
    virtual std::string IdentityColumnsSql() const { return {}; }

    // A query returning one row whose first value is true (or 0 or more, for a status number)
    // when the target was taken for this session. Empty: the server has no such lock.
    virtual std::string TryLockSql() const { return {}; }
    // True when TryLockSql's status value means "taken".
    virtual bool LockTaken(double status) const { return status > 0; }

    // How many rows one multi-row INSERT may carry, and how many parameters one statement may have.
    virtual std::size_t MaxRowsPerInsert() const { return 500; }
    virtual std::size_t MaxParameters() const { return 999; }

    // Servers that take a whole column of rows as one array parameter: a query giving a column's
    // type as the server names it without its size (its two ? take the table's name as the server
    // spells it in text and the column's name), and the INSERT that unpacks one array parameter
    // per column (CAST(? AS type[]) each) into rows. Empty: rows go in many-row VALUES lists.
    virtual std::string ColumnTypeSql() const { return {}; }
    virtual std::string ArrayInsertSql(const std::string& quotedTable, const std::vector<std::string>& quotedColumns,
                                       const std::vector<std::string>& elementTypes) const;
    // How many rows one such INSERT carries.
    virtual std::size_t MaxRowsPerArrayInsert() const { return 1000; }

    // A query giving the number of open transactions, asked after a refusal inside one, for
    // servers that may roll a whole transaction back on an error. Empty: a refused statement
    // undoes only itself.
    virtual std::string OpenTransactionsSql() const { return {}; }
};

std::unique_ptr<DialectRules> MakeDialectRules(Dialect dialect);

}  // namespace cv::ado::odbc
