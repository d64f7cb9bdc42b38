#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ado/engine/Session.h"
#include "platform/ado/sqlite/SqliteCatalog.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ado/sqlite/SqliteCheckpointer.h"
#include "platform/ado/sqlite/SqliteHandle.h"
#include "platform/ado/sqlite/SqliteTargetLock.h"

namespace cv::ado::sqlite {

class SqliteInserter;

// The counter of one autoincrement column as an inserter that numbers rows itself keeps it during
// a transaction: read from the file once, moved on in memory, written back before anything else
// can read or move it (commit, plain SQL, catalogue changes, an insert through the triggers).
struct IdentityCounter {
    std::string table;
    std::string column;
    int64_t next = 0;
    uint64_t mark = 0;   // the transaction mark it was read under; 0: not read
    bool moved = false;  // next is ahead of the file
};

// A connection to one SQLite file in one dialect. Cursors and inserters keep the session alive
// through shared_from_this, so the database handle is closed only after the last of them.
class SqliteSession : public engine::Session, public std::enable_shared_from_this<SqliteSession> {
public:
    SqliteSession(DatabaseHandle db, Dialect dialect);

    std::string QuoteIdentifier(std::string_view name) const override;
    std::unique_ptr<engine::Cursor> Execute(const std::string& sql, int32_t* recordsAffected) override;
    std::unique_ptr<engine::Cursor> OpenCursor(const std::string& sql) override;
    std::unique_ptr<engine::Cursor> OpenReadAheadCursor(const std::string& sql) override;
    int64_t CountRows(const std::string& sql) override;
    std::unique_ptr<engine::RowInserter> PrepareInsert(const std::string& table,
                                                      const std::vector<ColumnInfo>& columns) override;
    // Its changes hand the counters back and switch the triggers on first (see BeforeOtherWork).
    engine::SchemaCatalog& Catalog() override { return catalog_; }
    bool IsReadOnly() const override;

    // Batched writes: BEGIN IMMEDIATE (BEGIN on a read-only file) ... COMMIT. A failed insert inside
    // it undoes only itself.
    bool BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    bool InTransaction() const override;

    // Inserts that need no trigger are held back and sent many to a statement while the caller
    // takes late refusals (see SqliteInserter); otherwise each is inserted at once.
    void SetLateRefusals(bool on) override;
    void SendHeldRows() override;
    std::vector<engine::RefusedRow> TakeRefusedRows() override { return std::exchange(refused_, {}); }

    // An exclusive lock on the file (SqliteTargetLock) until the session closes. Asking again on the
    // session that holds it succeeds; another session, in this process or another, is refused.
    bool TryLockTarget() override;

    sqlite3* Db() const { return db_.get(); }
    // While on, inserts on this connection skip the insert rule triggers (see PrepareInsert).
    void SetChecksOff(bool off) { checksOff_ = off; }
    Dialect GetDialect() const { return dialect_; }

    // Switches all triggers of the connection on or off. Inserts that need no trigger run with
    // them off; everything else that writes switches them back on first. Each switch makes SQLite
    // prepare the connection's statements again on their next run, so it happens only on change.
    void UseTriggers(bool on);

    // The counter of an autoincrement column, shared by every inserter of this connection.
    IdentityCounter& Counter(const std::string& table, const std::string& column);
    // Whether the counter's value in memory is the one to number with: read in the open transaction.
    bool CounterCurrent(const IdentityCounter& counter) const { return counter.mark == mark_ && InTransaction(); }
    // Reads the counter from the file; false when the file keeps none for the column.
    bool LoadCounter(IdentityCounter& counter);
    // Writes the counters moved in the open transaction back to the file and forgets them all, so
    // that the next insert reads them again. Rows held back are sent first.
    void WriteCounters();
    // Changes whenever a transaction begins or ends through this session.
    uint64_t TransactionMark() const { return mark_; }

    // For inserters: whether rows may be held back now; the inserter about to hold rows (the
    // rows another one holds are sent first); a row refused after its Insert returned; an
    // inserter closing, whose held rows are sent, a fault then kept for the commit to raise.
    bool HoldsRows() const { return lateRefusals_; }
    void TakeHolding(SqliteInserter& inserter);
    void AddRefusedRow(engine::RefusedRow row) { refused_.push_back(std::move(row)); }
    void InserterEnds(SqliteInserter& inserter) noexcept;

private:
    // The statement in SQLite's SQL; DDL of ours is carried out here and gives nullopt.
    std::optional<std::string> TranslateOrRunDdl(const std::string& sql);

    // Before a statement that may read or move counters, or needs the triggers.
    void BeforeOtherWork();
    void RunCached(StatementHandle& stmt, const char* sql, bool waitForLock = false);

    std::unique_ptr<SqliteTargetLock> targetLock_;
    std::map<std::string, IdentityCounter> counters_;  // by lower-case table and column; never erased
    uint64_t mark_ = 1;   // changes whenever a transaction begins or ends through this session
    bool lateRefusals_ = false;
    SqliteInserter* holder_ = nullptr;  // the inserter that may hold rows back
    std::vector<engine::RefusedRow> refused_;
    // A fault met sending the rows of an inserter that closed, and the transaction it belongs to.
    std::optional<ComError> lostHeldRows_;
    uint64_t lostHeldMark_ = 0;
    bool triggersOn_ = true;
    bool checksOff_ = false;  // read by the SQL function the rule triggers consult; outlives db_
    DatabaseHandle db_;
    // Declared after db_, so finalized before the connection closes.
    StatementHandle readCounter_;
    StatementHandle writeCounter_;
    StatementHandle begin_;
    StatementHandle commit_;
    Dialect dialect_;
    SqliteCatalog catalog_;
    // The target's log copied back into the file on a thread of its own, once a transaction has
    // begun; declared last, so stopped before the connection closes.
    std::unique_ptr<SqliteCheckpointer> checkpointer_;
    bool checkpointerTried_ = false;
};

}  // namespace cv::ado::sqlite
