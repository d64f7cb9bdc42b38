#include "platform/ado/odbc/OdbcSession.h"

#include <algorithm>
#include <cctype>

#include "platform/ErrorNumbers.h"
#include "platform/ado/odbc/OdbcCall.h"
#include "platform/ado/odbc/OdbcCatalog.h"
#include "platform/ado/odbc/OdbcCursor.h"
#include "platform/ado/odbc/OdbcErrors.h"
#include "platform/ado/odbc/OdbcInserter.h"

namespace cv::ado::odbc {

namespace {

EnvironmentHandle NewEnvironment() {
    SQLHANDLE raw = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &raw)))
        throw ProviderFailure(cv::err::kFail, "The ODBC driver manager could not be initialised.");
    EnvironmentHandle env(raw);
    CV_ODBC_CALL(env, SQLSetEnvAttr, env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return env;
}

template <class Parent>
SQLHANDLE AllocateUnder(SQLSMALLINT type, const Parent& parent) {
    SQLHANDLE raw = SQL_NULL_HANDLE;
    CV_ODBC_CALL(parent, SQLAllocHandle, type, parent.get(), &raw);
    return raw;
}

std::string InfoText(const ConnectionHandle& dbc, SQLUSMALLINT item) {
    char text[256] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(dbc.get(), item, text, sizeof text, &length);
    return SQL_SUCCEEDED(rc) ? std::string(text) : std::string();
}

// The text before a trailing top-level ORDER BY, which a derived table may not carry on SQL Server.
std::string WithoutTrailingOrderBy(const std::string& sql) {
    std::string lower = sql;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto at = lower.rfind("order by");
    if (at == std::string::npos || lower.find_first_of(")]'\"", at) != std::string::npos) return sql;
    return sql.substr(0, at);
}

}  // namespace

std::vector<std::string> RegisteredDriverNames() {
    std::vector<std::string> names;
    EnvironmentHandle env = NewEnvironment();
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        char name[256] = {};
        char attributes[1024] = {};
        SQLSMALLINT nameLength = 0, attributesLength = 0;
        SQLRETURN rc = SQLDrivers(env.get(), direction, reinterpret_cast<SQLCHAR*>(name), sizeof name, &nameLength,
                                  reinterpret_cast<SQLCHAR*>(attributes), sizeof attributes, &attributesLength);
        if (!Check(rc, env.kType, env.get(), "SQLDrivers")) break;
        names.emplace_back(name);
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

std::shared_ptr<OdbcSession> OdbcSession::Connect(const OdbcTarget& target, std::string_view password) {
    std::shared_ptr<OdbcSession> session(new OdbcSession());
    session->env_ = NewEnvironment();
    session->dbc_ = ConnectionHandle(AllocateUnder(SQL_HANDLE_DBC, session->env_));
    const ConnectionHandle& dbc = session->dbc_;
    CV_ODBC_CALL(dbc, SQLSetConnectAttr, dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(target.loginTimeoutSeconds)), 0);

    std::string text = target.connectString;
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnect(dbc.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                    static_cast<SQLSMALLINT>(text.size()), nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    // The secret is blanked in whatever the driver says about the attempt.
    Check(rc, dbc.kType, dbc.get(), "SQLDriverConnect", password);
    std::fill(text.begin(), text.end(), '\0');
    session->dbc_.SetConnected(true);

    // An MSDASQL string may lead to SQL Server too; it then gets SQL Server's statements.
    session->dialect_ = target.dialect;
    if (InfoText(dbc, SQL_DBMS_NAME).find("SQL Server") != std::string::npos) session->dialect_ = Dialect::SqlServer;
    session->searchEscape_ = InfoText(dbc, SQL_SEARCH_PATTERN_ESCAPE);
    session->catalog_ = std::make_unique<OdbcCatalog>(*session);
    return session;
}

OdbcSession::~OdbcSession() = default;

StatementHandle OdbcSession::NewStatement() { return StatementHandle(AllocateUnder(SQL_HANDLE_STMT, dbc_)); }

std::string OdbcSession::QuoteIdentifier(std::string_view name) const {
    // Brackets as our SQL is written; a name holding "]" gets "]]" on SQL Server, and elsewhere the
    // standard double quotes, since other engines end a bracketed name at the first "]".
    if (dialect_ == Dialect::Generic && name.find(']') != std::string_view::npos) {
        std::string out = "\"";
        for (char c : name) {
            if (c == '"') out += '"';
            out += c;
        }
        return out + "\"";
    }
    std::string out = "[";
    for (char c : name) {
        out += c;
        if (c == ']') out += ']';
    }
    return out + "]";
}

std::unique_ptr<engine::Cursor> OdbcSession::Execute(const std::string& sql, int32_t* recordsAffected) {
    if (recordsAffected) *recordsAffected = -1;
    StatementHandle stmt = NewStatement();
    std::string text = sql;
    CV_ODBC_CALL(stmt, SQLExecDirect, stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    bool first = true;
    do {
        SQLSMALLINT columns = 0;
        CV_ODBC_CALL(stmt, SQLNumResultCols, stmt.get(), &columns);
        if (columns > 0) return std::make_unique<OdbcCursor>(shared_from_this(), std::move(stmt), true, sql);
        // The first statement's count is the one reported; later results are read for their errors.
        if (first && recordsAffected) {
            SQLLEN count = -1;
            CV_ODBC_CALL(stmt, SQLRowCount, stmt.get(), &count);
            *recordsAffected = static_cast<int32_t>(count);
        }
        first = false;
    } while (CV_ODBC_CALL(stmt, SQLMoreResults, stmt.get()));
    return nullptr;
}

void OdbcSession::Run(const std::string& sql) {
    // Logged before it runs, so a statement the source refuses is in the log too.
    LogStatement(sql);
    Execute(sql, nullptr);
}

std::unique_ptr<engine::Cursor> OdbcSession::OpenCursor(const std::string& sql) {
    StatementHandle stmt = NewStatement();
    std::string text = sql;
    CV_ODBC_CALL(stmt, SQLPrepare, stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    return std::make_unique<OdbcCursor>(shared_from_this(), std::move(stmt), false, sql);
}

int64_t OdbcSession::CountRows(const std::string& sql) {
    std::string counting = "SELECT COUNT(*) FROM (" + WithoutTrailingOrderBy(sql) + ") AS cv_counted";
    std::unique_ptr<engine::Cursor> cursor;
    try {
        cursor = Execute(counting, nullptr);
    } catch (const ProviderFailure&) {
        // A statement that cannot be a derived table is counted by reading it through.
        std::unique_ptr<engine::Cursor> rows = OpenCursor(sql);
        int64_t count = 0;
        while (rows->Fetch()) ++count;
        return count;
    }
    if (!cursor || !cursor->Fetch()) return 0;
    return static_cast<int64_t>(cursor->Value(0).CDbl());
}

std::unique_ptr<engine::RowInserter> OdbcSession::PrepareInsert(const std::string& table,
                                                               const std::vector<ColumnInfo>& columns) {
    return std::make_unique<OdbcInserter>(shared_from_this(), table, columns);
}

engine::SchemaCatalog& OdbcSession::Catalog() { return *catalog_; }

}  // namespace cv::ado::odbc
