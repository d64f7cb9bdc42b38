#pragma once

#include <memory>
#include <string>

#include "platform/ado/engine/Session.h"
#include "platform/ado/sqlite/SqliteCatalog.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ado/sqlite/SqliteHandle.h"

namespace cv::ado::sqlite {

// A connection to one SQLite file in one dialect. Cursors and inserters keep the session alive
// through shared_from_this, so the database handle is closed only after the last of them.
class SqliteSession : public engine::Session, public std::enable_shared_from_this<SqliteSession> {
public:
    SqliteSession(DatabaseHandle db, Dialect dialect);

    std::string QuoteIdentifier(std::string_view name) const override;
    std::unique_ptr<engine::Cursor> Execute(const std::string& sql, int32_t* recordsAffected) override;
    std::unique_ptr<engine::Cursor> OpenCursor(const std::string& sql) override;
    int64_t CountRows(const std::string& sql) override;
    std::unique_ptr<engine::RowInserter> PrepareInsert(const std::string& table,
                                                      const std::vector<ColumnInfo>& columns) override;
    engine::SchemaCatalog& Catalog() override { return catalog_; }
    bool IsReadOnly() const override;

    // Batched writes: a plain BEGIN ... COMMIT. A failed insert inside it undoes only itself.
    bool BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    bool InTransaction() const override;

    sqlite3* Db() const { return db_.get(); }
    // While on, inserts on this connection skip the insert rule triggers (see PrepareInsert).
    void SetChecksOff(bool off) { checksOff_ = off; }
    Dialect GetDialect() const { return dialect_; }

private:
    // The statement in SQLite's SQL; DDL of ours is carried out here and gives nullopt.
    std::optional<std::string> TranslateOrRunDdl(const std::string& sql);

    bool checksOff_ = false;  // read by the SQL function the rule triggers consult; outlives db_
    DatabaseHandle db_;
    Dialect dialect_;
    SqliteCatalog catalog_;
};

}  // namespace cv::ado::sqlite
