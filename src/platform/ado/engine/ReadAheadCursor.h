#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ado/engine/Cursor.h"

namespace cv::ado::engine {

// Reads the rows of another cursor on a thread of its own, a block of rows ahead of the caller,
// so that reading the source and writing the destination of a copy share the machine's cores.
// The caller sees exactly what the cursor beneath gives, in the same order: each row's values,
// a value that could not be read raising where it is read, and a failure to move on raising at
// the row where the cursor beneath raised it.
//
// The cursor beneath must not depend on anything another thread uses meanwhile (an engine hands
// it a connection or file handle of its own). Its first row is read on the caller's thread, so
// that a cursor which types its columns by their first values has done so before the reader
// starts; the columns do not change after that. Should no thread be available, the rows are
// read on the caller's thread as they are asked for.
class ReadAheadCursor : public Cursor {
public:
    // countRows, when given, counts the statement's rows on a thread of its own meanwhile (through
    // a connection of its own); CountedRows gives its answer, or nullopt when it failed.
    explicit ReadAheadCursor(std::unique_ptr<Cursor> inner, std::function<int64_t()> countRows = {},
                             std::size_t rowsPerBlock = 128);
    ReadAheadCursor(const ReadAheadCursor&) = delete;
    ReadAheadCursor& operator=(const ReadAheadCursor&) = delete;
    // Stops the reader between rows and waits for it before the cursor beneath is released.
    ~ReadAheadCursor() override;

    const std::vector<ColumnInfo>& Columns() const override { return inner_->Columns(); }
    bool Fetch() override;
    Variant Value(std::size_t index) const override;
    // Hands the value over: `into`'s old value goes back with the block, whose storage the reader
    // writes a later row into.
    void ReadInto(std::size_t index, Variant& into) const override;
    std::optional<int64_t> CountedRows() override;

private:
    // A value the cursor beneath raised on instead of reading it.
    struct ValueFailure {
        std::size_t row = 0;
        std::size_t column = 0;
        std::exception_ptr error;
    };
    // Rows read in one go; storage is reused from block to block.
    struct Block {
        std::vector<std::vector<Variant>> rows;
        std::size_t count = 0;
        std::vector<ValueFailure> valueFailures;
        bool last = false;                  // no rows follow this block's
        std::exception_ptr moveFailure;     // raised after the block's rows, when set
    };

    // Fills `block` with up to `limit` rows from the cursor beneath (fewer when their texts are
    // long).
    void FillBlock(Block& block, std::size_t limit);
    // The reader thread: fills free blocks until the rows end or the cursor is destroyed.
    void ReadBlocks();
    // The next block to hand out, read on this thread when there is no reader.
    Block* NextBlock();
    void Recycle(Block* block);
    // The current row's value in the block (nullptr when there is no current row); raises what
    // the cursor beneath raised instead of reading it.
    Variant* CurrentSlot(std::size_t index) const;

    std::unique_ptr<Cursor> inner_;
    std::size_t rowsPerBlock_;
    std::vector<std::unique_ptr<Block>> blocks_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block*> free_;   // blocks the reader may fill
    std::deque<Block*> ready_;  // blocks filled, in order
    std::atomic<bool> stopping_ = false;  // set by the destructor; the reader stops between rows
    bool readerWaiting_ = false;  // the reader waits for a free block
    bool callerWaiting_ = false;  // the caller waits for a filled block
    std::thread reader_;
    std::future<int64_t> counted_;        // the count under way, when one was asked for
    std::optional<int64_t> countedRows_;  // its answer, once taken

    Block* current_ = nullptr;  // the block the caller reads from
    std::size_t row_ = 0;       // the current row's place in current_
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace cv::ado::engine
