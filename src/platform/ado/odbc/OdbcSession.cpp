#include "platform/ado/odbc/OdbcSession.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/ErrorNumbers.h"
#include "platform/ado/odbc/OdbcCall.h"
#include "platform/ado/odbc/OdbcCatalog.h"
#include "platform/ado/odbc/OdbcConnectDeadline.h"
#include "platform/ado/odbc/OdbcCursor.h"
#include "platform/ado/odbc/OdbcErrors.h"
#include "platform/ado/odbc/OdbcInserter.h"

namespace cv::ado::odbc {

namespace {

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

// The driver's records of a failed connect, led by one that names the server tried and, for a
// failure to reach it, says so in words the same for every driver. The secret is blanked in
// whatever the driver says about the attempt.
[[noreturn]] void ThrowConnectFailure(const ConnectionHandle& dbc, const OdbcTarget& target, std::string_view password,
                                      bool expired) {
    std::vector<ProviderError> records = ReadDiagnostics(dbc.kType, dbc.get(), password);
    const bool unreachable = expired || records.empty() || records.front().sqlState.starts_with("08") ||
                             records.front().sqlState.starts_with("HYT");
    if (!unreachable || target.where.empty()) {
        if (records.empty()) throw ProviderFailure(cv::err::kFail, "SQLDriverConnect failed.");
        throw ProviderFailure(std::move(records));
    }
    ProviderError lead;
    lead.number = cv::err::kFail;
    lead.targetFault = true;
    if (expired) {
        lead.sqlState = "HYT00";
        lead.description = "The server " + target.where + " did not answer within " +
                           std::to_string(target.loginTimeoutSeconds) + " seconds (Connect Timeout).";
    } else {
        lead.sqlState = "08001";
        lead.description = "The server " + target.where + " could not be reached" +
                           (records.empty() ? std::string(".") : ": " + records.front().description);
    }
    records.insert(records.begin(), std::move(lead));
    throw ProviderFailure(std::move(records));
}

}  // namespace

EnvironmentHandle NewEnvironment() {
    SQLHANDLE raw = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &raw)))
        throw ProviderFailure(cv::err::kFail, "The ODBC driver manager could not be initialised.");
    EnvironmentHandle env(raw);
    CV_ODBC_CALL(env, SQLSetEnvAttr, env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return env;
}

std::shared_ptr<OdbcSession> OdbcSession::Connect(const OdbcTarget& target, std::string_view password) {
    std::shared_ptr<OdbcSession> session(new OdbcSession());
    session->env_ = NewEnvironment();
    session->dbc_ = ConnectionHandle(AllocateUnder(SQL_HANDLE_DBC, session->env_));
    const ConnectionHandle& dbc = session->dbc_;
    CV_ODBC_CALL(dbc, SQLSetConnectAttr, dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(target.loginTimeoutSeconds)), 0);
    // Some drivers bound the connect by this one instead; a driver without it ignores it.
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_CONNECTION_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(target.loginTimeoutSeconds)), 0);

    std::string text = target.connectString;
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQL_ERROR;
    bool expired = false;
    {
        ConnectDeadline deadline{std::chrono::seconds(target.loginTimeoutSeconds)};
        rc = SQLDriverConnect(dbc.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                              static_cast<SQLSMALLINT>(text.size()), nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
        expired = deadline.Expired();
    }
    std::fill(text.begin(), text.end(), '\0');
    if (SQL_SUCCEEDED(rc)) session->dbc_.SetConnected(true);
    if (!SQL_SUCCEEDED(rc) || expired) ThrowConnectFailure(dbc, target, password, expired);

    // An MSDASQL string may lead to SQL Server or PostgreSQL; the server says which it is.
    session->dialect_ = target.dialect;
    const std::string server = InfoText(dbc, SQL_DBMS_NAME);
    if (server.find("SQL Server") != std::string::npos) session->dialect_ = Dialect::SqlServer;
    if (server.find("PostgreSQL") != std::string::npos) session->dialect_ = Dialect::PostgreSql;
    session->rules_ = MakeDialectRules(session->dialect_);
    session->queryTimeoutSeconds_ = target.queryTimeoutSeconds;
    session->searchEscape_ = InfoText(dbc, SQL_SEARCH_PATTERN_ESCAPE);
    session->catalog_ = std::make_unique<OdbcCatalog>(*session);
    return session;
}

OdbcSession::~OdbcSession() = default;

StatementHandle OdbcSession::NewStatement() {
    // An insert statement still in flight on another thread finishes first: statements of this
    // connection run one after the other, in the order they were asked for.
    for (OdbcInserter* inserter : inserters_) inserter->Settle();
    StatementHandle stmt(AllocateUnder(SQL_HANDLE_STMT, dbc_));
    // A server that stops answering fails the statement (HYT00) instead of holding the copy; a
    // driver without the setting says so with a warning, which is ignored.
    if (queryTimeoutSeconds_ > 0)
        SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeoutSeconds_)), 0);
    return stmt;
}

std::string OdbcSession::QuoteIdentifier(std::string_view name) const { return rules_->QuoteIdentifier(name); }

std::unique_ptr<engine::Cursor> OdbcSession::Execute(const std::string& sql, int32_t* recordsAffected) {
    if (recordsAffected) *recordsAffected = -1;
    StatementHandle stmt = NewStatement();
    std::string text = rules_->Translate(sql);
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
    std::string text = rules_->Translate(sql);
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

bool OdbcSession::BeginTransaction() {
    if (inTransaction_) return true;
    // With autocommit off the driver opens a transaction with the next statement; it ends with
    // SQLEndTran, after which autocommit is on again for everything that is not a batch.
    CV_ODBC_CALL(dbc_, SQLSetConnectAttr, dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0);
    inTransaction_ = true;
    return true;
}

void OdbcSession::EndTransaction(SQLSMALLINT completion) {
    if (!inTransaction_) return;
    inTransaction_ = false;
    struct AutocommitAgain {
        const ConnectionHandle& dbc;
        ~AutocommitAgain() {
            SQLSetConnectAttr(dbc.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
        }
    } again{dbc_};
    CV_ODBC_CALL(dbc_, SQLEndTran, SQL_HANDLE_DBC, dbc_.get(), completion);
}

void OdbcSession::CommitTransaction() {
    // Rows held back are sent first; a fault of the target raises here and the transaction stays
    // open for the caller to roll back.
    if (inTransaction_)
        for (OdbcInserter* inserter : inserters_) inserter->Flush();
    // A driver may report a commit on a connection it knows is down as done: the transaction died
    // with the connection, and its rows are not in the target.
    if (inTransaction_ && ConnectionDead()) ThrowConnectionLost(nullptr);
    EndTransaction(SQL_COMMIT);
}

void OdbcSession::RollbackTransaction() {
    for (OdbcInserter* inserter : inserters_) inserter->Discard();
    EndTransaction(SQL_ROLLBACK);
}

bool OdbcSession::ConnectionDead() const {
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(dbc_.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

std::vector<engine::RefusedRow> OdbcSession::TakeRefusedRows() { return std::exchange(refused_, {}); }

bool OdbcSession::InTransaction() const {
    if (!inTransaction_) return false;
    // A server that may roll the whole transaction back on an error is asked; elsewhere a refused
    // statement undoes only itself.
    const std::string sql = rules_->OpenTransactionsSql();
    if (sql.empty()) return true;
    try {
        return const_cast<OdbcSession*>(this)->QueryNumber(sql) > 0;
    } catch (const ComError&) {
        return false;
    }
}

double OdbcSession::QueryNumber(const std::string& sql) {
    StatementHandle stmt = NewStatement();
    std::string text = sql;
    CV_ODBC_CALL(stmt, SQLExecDirect, stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    // A batch may give row counts before the row of its last SELECT.
    for (;;) {
        SQLSMALLINT columns = 0;
        CV_ODBC_CALL(stmt, SQLNumResultCols, stmt.get(), &columns);
        if (columns > 0) break;
        if (!CV_ODBC_CALL(stmt, SQLMoreResults, stmt.get())) return 0;
    }
    if (!CV_ODBC_CALL(stmt, SQLFetch, stmt.get())) return 0;
    double value = 0;
    SQLLEN indicator = 0;
    CV_ODBC_CALL(stmt, SQLGetData, stmt.get(), 1, SQL_C_DOUBLE, &value, sizeof value, &indicator);
    return indicator == SQL_NULL_DATA ? 0 : value;
}

std::vector<std::string> OdbcSession::QueryTexts(const std::string& sql, const std::vector<std::string>& parameters) {
    LogStatement(sql);
    StatementHandle stmt = NewStatement();
    std::vector<std::string> values = parameters;
    std::vector<SQLLEN> lengths(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        lengths[i] = static_cast<SQLLEN>(values[i].size());
        CV_ODBC_CALL(stmt, SQLBindParameter, stmt.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                     SQL_VARCHAR, std::max<SQLULEN>(values[i].size(), 1), 0, values[i].data(), lengths[i], &lengths[i]);
    }
    std::string text = sql;
    CV_ODBC_CALL(stmt, SQLExecDirect, stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    std::vector<std::string> rows;
    SQLSMALLINT columns = 0;
    CV_ODBC_CALL(stmt, SQLNumResultCols, stmt.get(), &columns);
    if (columns == 0) return rows;
    while (CV_ODBC_CALL(stmt, SQLFetch, stmt.get())) {
        char value[512] = {};
        SQLLEN indicator = 0;
        CV_ODBC_CALL(stmt, SQLGetData, stmt.get(), 1, SQL_C_CHAR, value, sizeof value, &indicator);
        rows.emplace_back(indicator == SQL_NULL_DATA ? "" : value);
    }
    return rows;
}

bool OdbcSession::TryLockTarget() {
    const std::string sql = rules_->TryLockSql();
    if (sql.empty()) return true;
    LogStatement(sql);
    return rules_->LockTaken(QueryNumber(sql));
}

}  // namespace cv::ado::odbc
