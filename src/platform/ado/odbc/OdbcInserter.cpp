#include "platform/ado/odbc/OdbcInserter.h"

#include "platform/ado/CollectionLookup.h"
#include "platform/ado/odbc/OdbcCall.h"
#include "platform/ado/odbc/OdbcSession.h"
#include "platform/ado/odbc/OdbcValues.h"

namespace cv::ado::odbc {

std::string InsertSql(const OdbcSession& session, const std::string& table, const std::vector<ColumnInfo>& columns,
                      const std::vector<bool>& assigned) {
    std::string names, marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!assigned[i]) continue;
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += session.QuoteIdentifier(columns[i].name);
        marks += "?";
    }
    if (names.empty()) return "INSERT INTO " + session.QuoteIdentifier(table) + " DEFAULT VALUES";
    return "INSERT INTO " + session.QuoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")";
}

std::string IdentityInsertSql(const OdbcSession& session, const std::string& table, bool on) {
    return "SET IDENTITY_INSERT " + session.QuoteIdentifier(table) + (on ? " ON" : " OFF");
}

OdbcInserter::OdbcInserter(std::shared_ptr<OdbcSession> session, std::string table, std::vector<ColumnInfo> columns)
    : session_(std::move(session)), table_(std::move(table)), columns_(std::move(columns)) {
    if (session_->SqlDialect() != Dialect::SqlServer) return;
    // The catalogue knows the identity column even when the caller's column list does not say so.
    std::vector<ColumnInfo> catalogued = session_->Catalog().Columns(table_);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        bool identity = columns_[i].autoIncrement;
        for (const ColumnInfo& c : catalogued)
            if (SameName(c.name, columns_[i].name) && c.autoIncrement) identity = true;
        if (identity) identityColumn_ = i;
    }
}

OdbcInserter::~OdbcInserter() {
    if (!identityInsertOn_) return;
    try {
        SetIdentityInsert(false);
    } catch (...) {
        // The connection is going or broken; the setting ends with the session anyway.
    }
}

void OdbcInserter::SetIdentityInsert(bool on) {
    session_->Run(IdentityInsertSql(*session_, table_, on));
    identityInsertOn_ = on;
}

void OdbcInserter::Insert(const std::vector<Variant>& values) {
    std::vector<bool> assigned(columns_.size(), false);
    for (std::size_t i = 0; i < columns_.size() && i < values.size(); ++i) assigned[i] = !values[i].IsEmpty();

    if (identityColumn_) {
        bool wanted = assigned[*identityColumn_];
        if (wanted != identityInsertOn_) SetIdentityInsert(wanted);
    }

    auto found = statements_.find(assigned);
    if (found == statements_.end()) {
        StatementHandle stmt = session_->NewStatement();
        std::string sql = InsertSql(*session_, table_, columns_, assigned);
        // Once per prepared text: the values travel as parameters and never reach the log.
        session_->LogStatement(sql);
        CV_ODBC_CALL(stmt, SQLPrepare, stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        found = statements_.emplace(assigned, std::move(stmt)).first;
    }
    const StatementHandle& stmt = found->second;

    // The buffers stay put until SQLExecute has read them.
    std::vector<ParameterBuffer> buffers(columns_.size());
    SQLUSMALLINT number = 0;
    CV_ODBC_CALL(stmt, SQLFreeStmt, stmt.get(), SQL_RESET_PARAMS);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (assigned[i]) BindValue(stmt, ++number, columns_[i], values[i], buffers[i]);
    CV_ODBC_CALL(stmt, SQLExecute, stmt.get());
    // Drain any further results (row counts, messages) so the connection is free again.
    while (CV_ODBC_CALL(stmt, SQLMoreResults, stmt.get())) {
    }
}

}  // namespace cv::ado::odbc
