#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ado/engine/Session.h"

#include "platform/variant/Variant.h"

namespace cv {


// Groups the rows a copy saves into transactions of the destination, so that a long copy commits
// every few thousand rows instead of after each one. Each saved row's values are kept until its
// transaction commits: a refused row undoes only itself, but should the engine have rolled the
// whole transaction back, the caller writes the kept rows again, so no saved row is ever lost.
// An engine without transactions commits every row itself and nothing is kept.
class WriteBatch {
public:
    using Row = std::vector<Variant>;
    // A kept row with its position in the source.
    struct KeptRow {
        Row values;
        int64_t position = 0;
    };
    // Hears each row the engine refused after it was recorded as saved (an engine that sends
    // rows in batches), with the values and position kept for it (nullptr and 0 when the batch no
    // longer holds them); the caller counts it out and reports it as a refusal.
    using RefusalHandler =
        std::function<void(const ado::engine::RefusedRow& refused, const Row* kept, int64_t position)>;

    WriteBatch(std::shared_ptr<ado::engine::Session> session, std::size_t rowsPerBatch);
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    // Commits what is still open; saved rows are never rolled back.
    ~WriteBatch();

    // Opens a transaction, when none is open, before a row is saved.
    void BeforeSave();

    // Records a saved row (its values are swapped out of row, whose storage the batch gives back
    // for reuse) and its position in the source, and commits when the batch is full. Raises when
    // the commit fails.
    void RowSaved(Row& row, int64_t position = 0);

    // Commits the open transaction, if any. Raises when the commit fails or the engine no longer
    // holds the transaction; the rows kept stay counted in KeptRows until Abandon.
    void Commit();

    // After a failed commit: rolls back what the engine still holds and forgets the kept rows;
    // returns how many rows were lost (not counting rows already handed over as refused).
    std::size_t Abandon();

    // True when a transaction was open and the engine no longer has it: its rows are gone.
    bool TransactionLost() const;

    // The rows of the open (or lost) transaction, handed over for writing again (but those already
    // handed over as refused), with their positions; the batch starts afresh.
    std::vector<KeptRow> TakeKeptRows();

    std::size_t KeptRows() const { return kept_; }
    // True while a transaction of the batch is open: false right after a commit.
    bool Open() const { return open_; }

    // With a handler, the engine may hold rows back and refuse them later (see
    // engine::Session::SetLateRefusals); each such refusal reaches the handler.
    void OnRefusedRows(RefusalHandler handler);

    // Has the engine send the rows it holds back and hands their refusals to the handler now, so
    // that a refusal found at once is reported after those of the rows before it. Raises only on
    // a fault of the target.
    void Settle();

private:
    void DeliverRefusals();
    // Lets the kept rows go: they are committed or lost.
    void Forget();

    std::shared_ptr<ado::engine::Session> session_;
    RefusalHandler onRefused_;
    std::size_t rowsPerBatch_;
    bool open_ = false;         // a transaction of ours is open
    bool unsupported_ = false;  // the engine has no transactions
    std::vector<Row> rows_;     // storage reused from batch to batch
    std::vector<int64_t> positions_;  // the source positions of rows_
    std::vector<bool> refusedLater_;  // per row of rows_: refused after it was saved
    std::size_t kept_ = 0;      // rows_[0, kept_) belong to the open transaction
    // Rows saved before rows_[0], the engine's count of the rows it took: a refused row's
    // sequence number less this is its place among the kept rows.
    int64_t savedBefore_ = 0;
};

}  // namespace cv
