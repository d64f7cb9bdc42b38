#include "platform/ado/odbc/OdbcSqlServerDialect.h"

namespace cv::ado::odbc {

std::string SqlServerDialect::QuoteIdentifier(std::string_view name) const {
    std::string out = "[";
    for (char c : name) {
        out += c;
        if (c == ']') out += ']';
    }
    return out + "]";
}

std::string SqlServerDialect::IdentityInsertSql(const std::string& quotedTable, bool on) const {
    return "SET IDENTITY_INSERT " + quotedTable + (on ? " ON" : " OFF");
}

std::string SqlServerDialect::TryLockSql() const {
    // The lock belongs to the session, so it ends with the connection whatever happens to the
    // build; a time-out of 0 asks without waiting. The status is 0 or 1 when granted.
    return "DECLARE @status int; EXEC @status = sp_getapplock @Resource = 'cvSQLBuilder2 build', "
           "@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; SELECT @status";
}

}  // namespace cv::ado::odbc
