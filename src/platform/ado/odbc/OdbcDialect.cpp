/*
 * Holds the empty defaults of the dialect hooks that take arguments and picks the rules object for
 * a server. An empty text tells the inserter to leave that step out.
 */
#include "platform/ado/odbc/OdbcDialect.h"

#include "platform/ado/odbc/OdbcGenericDialect.h"
#include "platform/ado/odbc/OdbcPostgresDialect.h"
#include "platform/ado/odbc/OdbcSqlServerDialect.h"

namespace cv::ado::odbc {

std::string DialectRules::IdentityInsertSql(const std::string&, bool) const { return {}; }

std::string DialectRules::AfterGivenIdentitySql(const std::string&, const std::string&) const { return {}; }

std::string DialectRules::ArrayInsertSql(const std::string&, const std::vector<std::string>&,
                                         const std::vector<std::string>&) const {
    return {};
}

std::unique_ptr<DialectRules> MakeDialectRules(Dialect dialect) {
    switch (dialect) {
    case Dialect::SqlServer:
        return std::make_unique<SqlServerDialect>();
    case Dialect::PostgreSql:
        return std::make_unique<PostgresDialect>();
    case Dialect::Generic:
        // Leaves the switch for the shared return below, so a value outside the named ones also
        // gets a rules object and not null.
        break;
    }
    return std::make_unique<GenericDialect>();
}

}  // namespace cv::ado::odbc
