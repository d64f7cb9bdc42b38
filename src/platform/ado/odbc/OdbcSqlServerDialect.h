#pragma once

#include "platform/ado/odbc/OdbcDialect.h"

namespace cv::ado::odbc {

// SQL Server reads our SQL as it is written. Copied keys go in with IDENTITY_INSERT on; a build
// takes an application lock owned by its session.
class SqlServerDialect : public DialectRules {
public:
    std::string QuoteIdentifier(std::string_view name) const override;
    bool SwitchesIdentityInsert() const override { return true; }
    std::string IdentityInsertSql(const std::string& quotedTable, bool on) const override;
    std::string TryLockSql() const override;
    bool LockTaken(double status) const override { return status >= 0; }
    // The server's own limits: 1,000 rows in a VALUES list, 2,100 parameters a statement.
    std::size_t MaxRowsPerInsert() const override { return 1000; }
    std::size_t MaxParameters() const override { return 2100; }
    std::string OpenTransactionsSql() const override { return "SELECT @@TRANCOUNT"; }
};

}  // namespace cv::ado::odbc
