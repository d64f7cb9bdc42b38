#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ComError.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/Fields.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/engine/Session.h"

namespace cv::ado {

class Connection;

// A streaming record set over one statement. Rows are read one at a time as MoveNext asks; rows
// are added with AddNew, field assignment and Update through an insert prepared once per record
// set. The record set shares its connection's engine session, so closing the connection first
// cannot leave it with a dangling handle.
class Recordset {
public:
    Recordset() = default;
    Recordset(Recordset&&) noexcept = default;
    Recordset& operator=(Recordset&&) noexcept = default;
    ~Recordset() = default;

    // cursor and lock are accepted as ADO callers pass them; reading always streams forward.
    // AsyncFetch reads the rows ahead on another thread where the engine allows it (for a caller
    // that walks every row, such as a copy); what the record set shows is the same either way.
    void Open(std::string_view source, Connection& connection, CursorType cursor = CursorType::ForwardOnly,
              LockType lock = LockType::ReadOnly, ExecuteOption options = ExecuteOption::None);

    int State() const { return session_ ? kStateOpen : kStateClosed; }
    bool Eof();
    // The number of rows of the statement, counted once by the engine.
    int32_t RecordCount();
    ado::Fields& Fields();
    void MoveNext();

    // Starts a new row: every field unassigned (Null).
    void AddNew();
    // Saves the new row. A refused row raises ComError (0x80040E2F for a column rule, the engine's
    // number otherwise) and is discarded; the next AddNew starts afresh.
    void Update();
    // The same, for bulk copies that expect refusals: a row that breaks a column rule gives the
    // error (recorded as Update records it) instead of raising; nullopt when saved. A refusal by
    // the engine still raises.
    std::optional<ComError> TryUpdate();
    void CancelUpdate();
    bool EditingNewRow() const { return adding_; }

    void Close();

    // Used by Connection::Execute for a statement that returns rows.
    void Attach(const Connection& connection, std::unique_ptr<engine::Cursor> cursor, std::string source);

private:
    void RequireOpen() const;
    void EnsureFirstRow();
    // Moves the cursor on and loads the row it reaches (or nothing, at the end).
    void FetchRow();
    void LoadCurrentRow();
    void Fail();

    std::shared_ptr<engine::Session> session_;
    std::shared_ptr<std::vector<ProviderError>> errors_;  // the connection's error collection
    std::unique_ptr<engine::Cursor> cursor_;
    std::unique_ptr<engine::RowInserter> inserter_;
    std::vector<Variant> values_;  // the new row as the inserter takes it, kept to reuse its storage
    std::string source_;
    ado::Fields fields_;
    std::optional<int32_t> recordCount_;
    bool started_ = false;  // the first row has been fetched
    bool eof_ = false;
    bool adding_ = false;
};

}  // namespace cv::ado
