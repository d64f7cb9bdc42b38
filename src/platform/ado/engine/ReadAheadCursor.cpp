#include "platform/ado/engine/ReadAheadCursor.h"

#include <system_error>
#include <utility>

namespace cv::ado::engine {

namespace {

// Blocks in rotation: one with the caller, one being filled, two waiting. Enough for the reader
// never to wait on a caller that keeps up, few enough that little is read in vain when the caller
// stops early.
constexpr std::size_t kBlocks = 4;
// A block ends early once its texts and binary values pass this size: rows of long memos are not
// gathered by the hundred.
constexpr std::size_t kBlockBytes = 1024 * 1024;
// A reader that has filled every block waits until this many are free again, then fills them in
// one go: each wake-up is a system call on the caller's thread and a thread switch on the reader's,
// so the caller wakes the reader half as often as it hands blocks back.
constexpr std::size_t kFreeBlocksToResume = kBlocks / 2;

std::size_t StoredSize(const Variant& value) {
    switch (value.type()) {
        case Variant::Type::String:
            return value.Get<std::string>().size();
        case Variant::Type::Binary:
            return value.Get<Bytes>().size();
        default:
            return 0;
    }
}

}  // namespace

ReadAheadCursor::ReadAheadCursor(std::unique_ptr<Cursor> inner, std::function<int64_t()> countRows,
                                 std::size_t rowsPerBlock)
    : inner_(std::move(inner)), rowsPerBlock_(rowsPerBlock == 0 ? 1 : rowsPerBlock) {
    for (std::size_t i = 0; i < kBlocks; ++i) {
        blocks_.push_back(std::make_unique<Block>());
        free_.push_back(blocks_.back().get());
    }
    if (countRows) {
        try {
            counted_ = std::async(std::launch::async, std::move(countRows));
        } catch (const std::system_error&) {
            // No thread to count on: the session counts when asked, as it does without reading ahead.
        }
    }
}

std::optional<int64_t> ReadAheadCursor::CountedRows() {
    if (counted_.valid()) {
        try {
            countedRows_ = counted_.get();
        } catch (...) {
            // Counting failed on its own connection; the session counts and reports as it always has.
        }
    }
    return countedRows_;
}

ReadAheadCursor::~ReadAheadCursor() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (reader_.joinable()) reader_.join();
}

bool ReadAheadCursor::Fetch() {
    if (finished_) return false;
    if (current_ && row_ + 1 < current_->count) {
        ++row_;
        return true;
    }
    if (current_) {
        if (current_->last) {
            finished_ = true;
            if (current_->moveFailure) std::rethrow_exception(current_->moveFailure);
            return false;
        }
        Recycle(current_);
        current_ = nullptr;
    }
    if (!started_) {
        started_ = true;
        // The first row is read here: a cursor that types columns by their first values has done
        // so before the reader starts reading on its own.
        current_ = free_.front();
        free_.pop_front();
        FillBlock(*current_, 1);
        if (!current_->last) {
            try {
                reader_ = std::thread(&ReadAheadCursor::ReadBlocks, this);
            } catch (const std::system_error&) {
                // No thread to be had: the rows are read here as they are asked for.
            }
        }
    } else {
        current_ = NextBlock();
    }
    row_ = 0;
    if (current_->count > 0) return true;
    finished_ = true;
    if (current_->moveFailure) std::rethrow_exception(current_->moveFailure);
    return false;
}

Variant* ReadAheadCursor::CurrentSlot(std::size_t index) const {
    if (!current_ || finished_ || row_ >= current_->count) return nullptr;
    for (const ValueFailure& failure : current_->valueFailures)
        if (failure.row == row_ && failure.column == index) std::rethrow_exception(failure.error);
    std::vector<Variant>& values = current_->rows[row_];
    return index < values.size() ? &values[index] : nullptr;
}

Variant ReadAheadCursor::Value(std::size_t index) const {
    const Variant* slot = CurrentSlot(index);
    return slot ? *slot : Variant::Null();
}

void ReadAheadCursor::ReadInto(std::size_t index, Variant& into) const {
    if (Variant* slot = CurrentSlot(index)) swap(into, *slot);
    else into = Variant::Null();
}

void ReadAheadCursor::FillBlock(Block& block, std::size_t limit) {
    block.count = 0;
    block.valueFailures.clear();
    block.last = false;
    block.moveFailure = nullptr;
    const std::size_t columns = inner_->Columns().size();
    std::size_t bytes = 0;
    for (std::size_t r = 0; r < limit && bytes < kBlockBytes; ++r) {
        if (stopping_.load(std::memory_order_relaxed)) {
            block.last = true;
            return;
        }
        try {
            if (!inner_->Fetch()) {
                block.last = true;
                return;
            }
        } catch (...) {
            block.moveFailure = std::current_exception();
            block.last = true;
            return;
        }
        if (block.rows.size() <= r) block.rows.emplace_back();
        std::vector<Variant>& values = block.rows[r];
        if (values.size() != columns) values.resize(columns);
        for (std::size_t c = 0; c < columns; ++c) {
            // A long memo gives its room back: the blocks' memory stays flat whatever a table's
            // longest memo.
            values[c].ReleaseRoomOver(Variant::kReusedTextRoom);
            try {
                inner_->ReadInto(c, values[c]);
            } catch (...) {
                values[c] = Variant::Null();
                block.valueFailures.push_back({r, c, std::current_exception()});
            }
            bytes += StoredSize(values[c]);
        }
        ++block.count;
    }
}

void ReadAheadCursor::ReadBlocks() {
    for (;;) {
        Block* block = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!stopping_ && free_.empty()) {
                readerWaiting_ = true;
                changed_.wait(lock, [this] { return stopping_ || free_.size() >= kFreeBlocksToResume; });
                readerWaiting_ = false;
            }
            if (stopping_) return;
            block = free_.front();
            free_.pop_front();
        }
        FillBlock(*block, rowsPerBlock_);
        const bool last = block->last;
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_.push_back(block);
            wake = callerWaiting_;
        }
        // A wake-up is a system call: only a caller that waits for a block is woken.
        if (wake) changed_.notify_all();
        if (last) return;
    }
}

ReadAheadCursor::Block* ReadAheadCursor::NextBlock() {
    Block* block = nullptr;
    if (!reader_.joinable()) {
        block = free_.front();
        free_.pop_front();
        FillBlock(*block, rowsPerBlock_);
        return block;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (ready_.empty()) {
        callerWaiting_ = true;
        changed_.wait(lock, [this] { return !ready_.empty(); });
        callerWaiting_ = false;
    }
    block = ready_.front();
    ready_.pop_front();
    return block;
}

void ReadAheadCursor::Recycle(Block* block) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(block);
        wake = readerWaiting_ && free_.size() >= kFreeBlocksToResume;
    }
    if (wake) changed_.notify_all();
}

}  // namespace cv::ado::engine
