#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/engine/Session.h"
#include "platform/ado/odbc/OdbcConnectString.h"
#include "platform/ado/odbc/OdbcDialect.h"
#include "platform/ado/odbc/OdbcHandle.h"

namespace cv::ado::odbc {

class OdbcCatalog;
class OdbcInserter;

// One ODBC connection. Cursors, inserters and the catalogue hold the session through a shared_ptr,
// so the connection handle outlives every statement made on it.
class OdbcSession : public engine::Session, public std::enable_shared_from_this<OdbcSession> {
public:
    // Connects; the password is used for this call only and blanked in any error text.
    static std::shared_ptr<OdbcSession> Connect(const OdbcTarget& target, std::string_view password);
    ~OdbcSession() override;

    std::string QuoteIdentifier(std::string_view name) const override;
    std::unique_ptr<engine::Cursor> Execute(const std::string& sql, int32_t* recordsAffected) override;
    std::unique_ptr<engine::Cursor> OpenCursor(const std::string& sql) override;
    int64_t CountRows(const std::string& sql) override;
    std::unique_ptr<engine::RowInserter> PrepareInsert(const std::string& table,
                                                      const std::vector<ColumnInfo>& columns) override;
    engine::SchemaCatalog& Catalog() override;

    bool BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    bool InTransaction() const override;
    bool TryLockTarget() override;
    std::vector<engine::RefusedRow> TakeRefusedRows() override;

    // True inside a transaction of ours: inserters may hold rows back until it commits.
    bool Batching() const { return inTransaction_; }
    // The inserters made on this session, so that a commit sends what they hold back first.
    void Register(OdbcInserter* inserter) { inserters_.push_back(inserter); }
    void Unregister(OdbcInserter* inserter) { std::erase(inserters_, inserter); }
    void AddRefusedRow(engine::RefusedRow row) { refused_.push_back(std::move(row)); }
    // True when the driver knows the connection is gone: a failure then is the target's, whatever
    // state the driver gave it.
    bool ConnectionDead() const;

    Dialect SqlDialect() const { return dialect_; }
    const DialectRules& Rules() const { return *rules_; }
    StatementHandle NewStatement();
    // A statement of ours that returns no rows (DDL, SET): logs it, runs it and drops its results.
    void Run(const std::string& sql);
    // Runs a query of ours with text parameters; gives back the first value of every row as text
    // (none for a statement that returns no rows).
    std::vector<std::string> QueryTexts(const std::string& sql, const std::vector<std::string>& parameters);
    // The character the driver escapes "_" and "%" with in catalogue name arguments ("" for none).
    const std::string& SearchEscape() const { return searchEscape_; }

private:
    OdbcSession() = default;
    void EndTransaction(SQLSMALLINT completion);
    // The first value of the first row of a query of ours, as a number (0 when it gives none).
    double QueryNumber(const std::string& sql);

    EnvironmentHandle env_;
    ConnectionHandle dbc_;
    Dialect dialect_ = Dialect::Generic;
    std::unique_ptr<DialectRules> rules_;
    bool inTransaction_ = false;
    int queryTimeoutSeconds_ = 0;
    std::vector<OdbcInserter*> inserters_;
    std::vector<engine::RefusedRow> refused_;
    std::string searchEscape_;
    std::unique_ptr<OdbcCatalog> catalog_;
};

// A driver manager environment for ODBC 3 behaviour.
EnvironmentHandle NewEnvironment();

}  // namespace cv::ado::odbc
