#include "transfer/WriteBatch.h"

#include <utility>

#include "platform/ado/engine/Session.h"

namespace cv {

WriteBatch::WriteBatch(std::shared_ptr<ado::engine::Session> session, std::size_t rowsPerBatch)
    : session_(std::move(session)), rowsPerBatch_(rowsPerBatch == 0 ? 1 : rowsPerBatch) {}

WriteBatch::~WriteBatch() {
    try {
        Commit();
    } catch (...) {
        // Nothing can be reported from here; the copy commits explicitly before it ends.
    }
}

void WriteBatch::BeforeSave() {
    if (open_ || unsupported_ || !session_) return;
    open_ = session_->BeginTransaction();
    unsupported_ = !open_;
}

void WriteBatch::RowSaved(Row& row) {
    if (!open_) return;
    if (kept_ == rows_.size()) rows_.emplace_back();
    std::swap(rows_[kept_], row);
    ++kept_;
    if (kept_ >= rowsPerBatch_)
        Commit();
    else
        DeliverRefusals();
}

void WriteBatch::Commit() {
    if (!open_) return;
    session_->CommitTransaction();
    open_ = false;
    kept_ = 0;
    DeliverRefusals();
}

void WriteBatch::DeliverRefusals() {
    std::vector<ado::engine::RefusedRow> refused = session_->TakeRefusedRows();
    if (refused.empty()) return;
    // Without a listener a refusal must still not pass in silence.
    if (!onRefused_) throw refused.front().error;
    for (ado::engine::RefusedRow& row : refused) onRefused_(row);
}

std::size_t WriteBatch::Abandon() {
    const std::size_t lost = kept_;
    if (open_) {
        try {
            if (session_->InTransaction()) session_->RollbackTransaction();
        } catch (...) {
            // The transaction is gone either way.
        }
    }
    open_ = false;
    kept_ = 0;
    return lost;
}

bool WriteBatch::TransactionLost() const { return open_ && !session_->InTransaction(); }

std::vector<WriteBatch::Row> WriteBatch::TakeKeptRows() {
    std::vector<Row> rows(std::make_move_iterator(rows_.begin()),
                          std::make_move_iterator(rows_.begin() + static_cast<std::ptrdiff_t>(kept_)));
    kept_ = 0;
    if (open_ && !session_->InTransaction()) open_ = false;
    return rows;
}

}  // namespace cv
