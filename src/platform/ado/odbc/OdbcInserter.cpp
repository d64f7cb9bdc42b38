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
    return session.Rules().IdentityInsertSql(session.QuoteIdentifier(table), on);
}

OdbcInserter::OdbcInserter(std::shared_ptr<OdbcSession> session, std::string table, std::vector<ColumnInfo> columns)
    : session_(std::move(session)), table_(std::move(table)), columns_(std::move(columns)) {
    const DialectRules& rules = session_->Rules();
    if (!rules.SwitchesIdentityInsert() && rules.AfterGivenIdentitySql("", "").empty()) return;
    // The server knows the identity column even when the caller's column list does not say so.
    std::vector<std::string> identityNames;
    if (const std::string sql = rules.IdentityColumnsSql(); !sql.empty()) {
        identityNames = session_->QueryTexts(sql, {session_->QuoteIdentifier(table_)});
    } else {
        for (const ColumnInfo& c : session_->Catalog().Columns(table_))
            if (c.autoIncrement) identityNames.push_back(c.name);
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        bool identity = columns_[i].autoIncrement;
        for (const std::string& name : identityNames)
            if (SameName(name, columns_[i].name)) identity = true;
        if (identity) identityColumn_ = i;
    }
}

OdbcInserter::~OdbcInserter() {
    try {
        if (identityInsertOn_) SetIdentityInsert(false);
        if (identityGiven_) {
            const std::string& column = columns_[*identityColumn_].name;
            const std::string sql =
                session_->Rules().AfterGivenIdentitySql(session_->QuoteIdentifier(table_), session_->QuoteIdentifier(column));
            if (!sql.empty()) session_->QueryTexts(sql, {session_->QuoteIdentifier(table_), column});
        }
    } catch (...) {
        // The connection is going or broken; nothing can be reported from here.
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
        const bool given = assigned[*identityColumn_];
        identityGiven_ = identityGiven_ || given;
        if (session_->Rules().SwitchesIdentityInsert() && given != identityInsertOn_) SetIdentityInsert(given);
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
