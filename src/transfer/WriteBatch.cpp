#include "transfer/WriteBatch.h"

#include <utility>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/engine/Session.h"

namespace cv {

WriteBatch::WriteBatch(std::shared_ptr<ado::engine::Session> session, std::size_t rowsPerBatch)
    : session_(std::move(session)), rowsPerBatch_(rowsPerBatch == 0 ? 1 : rowsPerBatch) {}

WriteBatch::~WriteBatch() {
    // The handler's owner may be partly gone by now (an exception left it): refusals found at this
    // last commit reach no handler.
    const bool lateRefusals = onRefused_ != nullptr;
    onRefused_ = nullptr;
    try {
        Commit();
    } catch (...) {
        // Nothing can be reported from here; the copy commits explicitly before it ends.
    }
    if (lateRefusals && session_) {
        try {
            session_->SetLateRefusals(false);
        } catch (...) {
            // Only rows of a transaction that failed to commit can still be held; they are gone.
        }
    }
}

void WriteBatch::OnRefusedRows(RefusalHandler handler) {
    onRefused_ = std::move(handler);
    if (session_) session_->SetLateRefusals(onRefused_ != nullptr);
}

void WriteBatch::Settle() {
    if (!open_) return;
    session_->SendHeldRows();
    DeliverRefusals();
}

void WriteBatch::BeforeSave() {
    if (open_ || unsupported_ || !session_) return;
    open_ = session_->BeginTransaction();
    unsupported_ = !open_;
}

void WriteBatch::RowSaved(Row& row, int64_t position) {
    if (!open_) {
        ++savedBefore_;
        return;
    }
    if (kept_ == rows_.size()) {
        rows_.emplace_back();
        positions_.push_back(0);
        refusedLater_.push_back(false);
    }
    std::swap(rows_[kept_], row);
    positions_[kept_] = position;
    refusedLater_[kept_] = false;
    ++kept_;
    if (kept_ >= rowsPerBatch_)
        Commit();
    else
        DeliverRefusals();
}

void WriteBatch::Commit() {
    if (!open_) return;
    // An engine may have rolled the transaction back on its own (SQLite does on some I/O and
    // full-disk errors); committing would then succeed with nothing to commit, and the rows kept
    // would wrongly count as saved.
    if (!session_->InTransaction())
        throw ComError(err::kFail, "The target rolled back the open transaction: its rows were not saved");
    session_->CommitTransaction();
    open_ = false;
    // Refusals of rows the engine sent at the commit are matched with the rows kept, then those
    // are let go.
    try {
        DeliverRefusals();
    } catch (...) {
        Forget();
        throw;
    }
    Forget();
}

void WriteBatch::Forget() {
    savedBefore_ += static_cast<int64_t>(kept_);
    kept_ = 0;
}

void WriteBatch::DeliverRefusals() {
    std::vector<ado::engine::RefusedRow> refused = session_->TakeRefusedRows();
    if (refused.empty()) return;
    // Without a listener a refusal must still not pass in silence.
    if (!onRefused_) throw refused.front().error;
    // Each refusal is matched with its kept row before any is handed over: a handler may commit
    // (a box that waits for the user), after which the kept rows would no longer be counted as
    // the open transaction's, though their storage stays as it is until the next row is saved.
    std::vector<std::pair<const Row*, int64_t>> matched;
    matched.reserve(refused.size());
    for (const ado::engine::RefusedRow& row : refused) {
        const int64_t at = row.sequence - savedBefore_;
        if (row.sequence >= 0 && at >= 0 && at < static_cast<int64_t>(kept_)) {
            matched.emplace_back(&rows_[static_cast<std::size_t>(at)], positions_[static_cast<std::size_t>(at)]);
            refusedLater_[static_cast<std::size_t>(at)] = true;
        } else
            matched.emplace_back(nullptr, 0);
    }
    for (std::size_t i = 0; i < refused.size(); ++i) onRefused_(refused[i], matched[i].first, matched[i].second);
}

std::size_t WriteBatch::Abandon() {
    // A row refused after it was saved was counted out when it was refused.
    std::size_t lost = 0;
    for (std::size_t i = 0; i < kept_; ++i) lost += refusedLater_[i] ? 0 : 1;
    if (open_) {
        try {
            if (session_->InTransaction()) session_->RollbackTransaction();
        } catch (...) {
            // The transaction is gone either way.
        }
    }
    open_ = false;
    Forget();
    return lost;
}

bool WriteBatch::TransactionLost() const { return open_ && !session_->InTransaction(); }

std::vector<WriteBatch::KeptRow> WriteBatch::TakeKeptRows() {
    // Rows refused after they were saved are not written again: they were counted out already.
    std::vector<KeptRow> rows;
    for (std::size_t i = 0; i < kept_; ++i)
        if (!refusedLater_[i]) rows.push_back({std::move(rows_[i]), positions_[i]});
    Forget();
    if (open_ && !session_->InTransaction()) open_ = false;
    return rows;
}

}  // namespace cv
