#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ComError.h"
#include "platform/ado/engine/Cursor.h"
#include "platform/ado/engine/RowInserter.h"
#include "platform/ado/engine/SchemaCatalog.h"

namespace cv::ado::engine {

// A row an engine accepted into a batch and the server refused when the batch was sent: its values
// (in the inserter's column order) and the refusal, as Insert would have raised it.
struct RefusedRow {
    std::vector<Variant> values;
    ComError error;
    // The row's place among the rows the inserter took (from 0, counting only rows Insert
    // accepted), so the caller can tell which of its saved rows it was; -1 when unknown.
    int64_t sequence = -1;
};

// One open connection of an engine. A Connection owns its session through a shared_ptr and every
// Recordset and Catalog made from it holds another, so the native handle outlives them all.
// Every method raises ProviderFailure (numbers from the engine's error table) on failure.
class Session {
public:
    using StatementLog = std::function<void(const std::string&)>;

    virtual ~Session() = default;

    // Hears the statements an engine runs on its own: those that carry out catalogue changes, and
    // each insert it prepares, once, as text with ? where the values go (never a value).
    void SetStatementLog(StatementLog log) { statementLog_ = std::move(log); }
    void LogStatement(const std::string& sql) const {
        if (statementLog_) statementLog_(sql);
    }

    // Writes an identifier into SQL text of this engine: "[name]" as our SQL is written, with a
    // form that keeps a name holding "]" a single identifier that cannot end early.
    virtual std::string QuoteIdentifier(std::string_view name) const = 0;

    // Runs a statement. recordsAffected (when given) gets the rows changed, -1 when the statement
    // is not a row change. A statement that returns rows gives back its cursor, others nullptr.
    virtual std::unique_ptr<Cursor> Execute(const std::string& sql, int32_t* recordsAffected) = 0;

    // Prepares a statement that returns rows. Nothing is read until the cursor's first Fetch.
    virtual std::unique_ptr<Cursor> OpenCursor(const std::string& sql) = 0;

    // The same, for a caller that reads every row in turn (a copy): where the engine can give the
    // cursor a handle of its own, its rows are read ahead on another thread (ReadAheadCursor).
    // Other engines, and statements that could not be read that way, give OpenCursor's cursor.
    virtual std::unique_ptr<Cursor> OpenReadAheadCursor(const std::string& sql) { return OpenCursor(sql); }

    // The number of rows the statement returns, counted by the engine.
    virtual int64_t CountRows(const std::string& sql) = 0;

    // Prepares an insert of the given columns into a table.
    virtual std::unique_ptr<RowInserter> PrepareInsert(const std::string& table,
                                                      const std::vector<ColumnInfo>& columns) = 0;

    virtual SchemaCatalog& Catalog() = 0;

    // True when nothing can be written through this session (a genuine Access file, a file opened
    // with Mode=Read): callers that would change the source can do the work elsewhere instead.
    virtual bool IsReadOnly() const { return false; }

    // Transactions for batched writes (a long copy commits every few thousand rows instead of per
    // row). An engine without them keeps the defaults: BeginTransaction returns false and every
    // statement commits on its own. A refused statement inside a transaction undoes only itself;
    // an engine that had to roll the whole transaction back reports InTransaction() false.
    virtual bool BeginTransaction() { return false; }
    virtual void CommitTransaction() {}
    virtual void RollbackTransaction() {}
    virtual bool InTransaction() const { return false; }

    // An engine may send the rows inserted inside a transaction in batches, later than Insert
    // returned (at the latest when the transaction commits). Rows the server then refused, each
    // tried again on its own, are handed over here, in order, once; rows saved stay saved.
    virtual std::vector<RefusedRow> TakeRefusedRows() { return {}; }

    // Whether the caller takes refusals that come after Insert returned (TakeRefusedRows). An
    // engine that holds rows back only when asked keeps every refusal at its Insert otherwise, so a
    // caller that never asks for them loses none. The server engine always sends in batches.
    virtual void SetLateRefusals(bool /*on*/) {}
    // Sends the rows held back so far, so that their refusals can be taken now and reported in
    // the order of the rows. Raises only on a fault of the target.
    virtual void SendHeldRows() {}

    // Takes the target for this session alone until it closes, so that two builds never write into
    // one target at once. Returns false when another session holds it. An engine with no such lock
    // returns true.
    virtual bool TryLockTarget() { return true; }

private:
    StatementLog statementLog_;
};

}  // namespace cv::ado::engine
