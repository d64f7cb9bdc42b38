/*
 * Streams one statement's rows through a cursor into fields_ and writes new rows through an
 * inserter. Open turns its source into SQL and Attach takes over the cursor, but the first row is
 * fetched only when Eof, Fields or MoveNext needs it. AddNew switches the same fields to holding a
 * new row until Update or CancelUpdate ends that. Engine failures are recorded in the error
 * collection shared with the connection before they are rethrown.
 */
#include "platform/ado/Recordset.h"

#include <cctype>

#include "platform/ErrorNumbers.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "platform/ado/FieldAssignment.h"

namespace cv::ado {

namespace {

// A source without blanks is a table name, as ADO accepts one in place of a statement.
std::string StatementFor(std::string_view source, const Connection& connection) {
    for (char c : source)
        if (std::isspace(static_cast<unsigned char>(c))) return std::string(source);
    // A name already in brackets is not quoted again: [Orders] gives SELECT * FROM [Orders].
    if (!source.empty() && source.front() == '[') return "SELECT * FROM " + std::string(source);
    return "SELECT * FROM " + connection.QuoteIdentifier(source);
}

}  // namespace

void Recordset::Open(std::string_view source, Connection& connection, CursorType, LockType, ExecuteOption options) {
    if (session_) throw ComError(adoerr::kObjectOpen, "Operation is not allowed when the object is open.");
    if (!connection.Session())
        throw ComError(adoerr::kConnectionClosed, "The connection cannot be used to perform this operation. It is "
                                                  "either closed or invalid in this context.");
    const std::string sql = StatementFor(source, connection);
    std::unique_ptr<engine::Cursor> cursor;
    try {
        cursor = options == ExecuteOption::AsyncFetch ? connection.Session()->OpenReadAheadCursor(sql)
                                                       : connection.Session()->OpenCursor(sql);
    } catch (const ComError&) {
        // errors_ is not set until Attach runs, so the connection's collection is used directly
        // instead of Fail.
        RecordFailureAndRethrow(*connection.ErrorCollection());
    }
    if (!cursor) throw ComError(adoerr::kObjectClosed, "Operation is not allowed when the object is closed.");
    Attach(connection, std::move(cursor), sql);
}

void Recordset::Attach(const Connection& connection, std::unique_ptr<engine::Cursor> cursor, std::string source) {
    // Clears the old cursor, inserter, count and flags, so nothing of an earlier result mixes with
    // the new one.
    Close();
    session_ = connection.Session();
    errors_ = connection.ErrorCollection();
    cursor_ = std::move(cursor);
    source_ = std::move(source);
    std::vector<Field> fields;
    for (const auto& column : cursor_->Columns()) fields.emplace_back(column);
    fields_.Reset(std::move(fields));
}

void Recordset::RequireOpen() const {
    if (!session_) throw ComError(adoerr::kObjectClosed, "Operation is not allowed when the object is closed.");
}

void Recordset::Fail() { RecordFailureAndRethrow(*errors_); }

void Recordset::EnsureFirstRow() {
    RequireOpen();
    if (started_) return;
    // Set before the fetch, so a first fetch that fails is not tried again by the next call.
    started_ = true;
    FetchRow();
}

void Recordset::FetchRow() {
    try {
        eof_ = !cursor_->Fetch();
    } catch (const ComError&) {
        // A failed fetch counts as the end, so a later Eof gives true instead of reading on from a
        // broken cursor.
        eof_ = true;
        Fail();
    }
    LoadCurrentRow();
}

void Recordset::LoadCurrentRow() {
    // Expression columns are typed by their first value, so refresh the descriptions too.
    const auto& columns = cursor_->Columns();
    size_t i = 0;
    for (auto& field : fields_) {
        if (i < columns.size() && field.Type() != columns[i].type) field.SetInfo(columns[i]);
        // At the end the fields are emptied rather than left showing the last row.
        if (eof_) field.Load(Variant());
        else cursor_->ReadInto(i, field.ValueToLoad());
        ++i;
    }
}

bool Recordset::Eof() {
    EnsureFirstRow();
    // A new row counts as a current record even when the cursor is at its end, as with an empty
    // table.
    return eof_ && !adding_;
}

int32_t Recordset::RecordCount() {
    RequireOpen();
    if (!recordCount_) {
        try {
            // The cursor's own count is preferred; without one the session counts the rows of
            // source_.
            const std::optional<int64_t> counted = cursor_ ? cursor_->CountedRows() : std::nullopt;
            recordCount_ = static_cast<int32_t>(counted ? *counted : session_->CountRows(source_));
        } catch (const ComError&) {
            Fail();
        }
    }
    return *recordCount_;
}

ado::Fields& Recordset::Fields() {
    RequireOpen();
    // Fetching while a row is being added would load cursor values over the new row's.
    if (!adding_) EnsureFirstRow();
    return fields_;
}

void Recordset::MoveNext() {
    EnsureFirstRow();
    // Moving on discards an unsaved new row, whereas AddNew saves it first.
    if (adding_) CancelUpdate();
    if (eof_)
        throw ComError(adoerr::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted. "
                                                 "Requested operation requires a current record.");
    FetchRow();
}

void Recordset::AddNew() {
    RequireOpen();
    // If the pending row is refused, this throws before a further row is started.
    if (adding_) Update();
    if (!inserter_) {
        // The new row is written to the table every field reads; a result that mixes tables or
        // computes values cannot take new rows. Decided once: the fields keep their tables.
        std::string table;
        for (const auto& field : fields_) {
            const auto& info = field.Info();
            // Fields from Orders, Orders and Customers fail at the third; a field without a base
            // table fails at once.
            if (info.baseTable.empty() || (!table.empty() && info.baseTable != table))
                throw ComError(adoerr::kNotUpdatable, "Current Recordset does not support updating. This may be a "
                                                      "limitation of the provider, or of the selected locktype.");
            table = info.baseTable;
        }
        std::vector<ColumnInfo> columns;
        for (const auto& field : fields_) columns.push_back(field.Info());
        try {
            inserter_ = session_->PrepareInsert(table, columns);
        } catch (const ComError&) {
            Fail();
        }
    }
    for (auto& field : fields_) field.ClearForNewRow();
    adding_ = true;
}

void Recordset::Update() {
    if (auto broken = TryUpdate()) throw *broken;
}

std::optional<ComError> Recordset::TryUpdate() {
    RequireOpen();
    if (!adding_) return std::nullopt;
    // The row is given up whatever happens: a refused row is not retried.
    adding_ = false;
    for (const auto& field : fields_) {
        // An assigned value passed the same rules when it was assigned.
        if (field.Assigned()) continue;
        if (field.IdentityRefused()) {
            ComError error(err::kErrorsOccurred, "Multiple-step operation generated errors. Check each status value.");
            *errors_ = {ProviderError{error.Number(), error.Description(), {}, 0}};
            return error;
        }
        // Passing false lets a Null autoincrement column through, while a Null in any other
        // required column is refused.
        if (const char* rule = BrokenColumnRule(field.Value(), field.Info(), false)) {
            // The shared collection is replaced, not appended to, so it then holds this error
            // alone.
            ComError error = ColumnRuleError(field.Info(), rule);
            *errors_ = {ProviderError{error.Number(), error.Description(), {}, 0}};
            return error;
        }
    }
    // The values are lent to the insert rather than copied, and given back whatever it does: the
    // fields still show the row afterwards.
    values_.resize(fields_.Count());
    // The destructor gives the values back even when Fail throws. Both loops walk the fields in
    // the same order, so each value returns to the field it came from.
    struct Lend {
        std::vector<Variant>& values;
        ado::Fields& fields;
        Lend(std::vector<Variant>& v, ado::Fields& f) : values(v), fields(f) {
            std::size_t i = 0;
            for (auto& field : fields) field.Lend(values[i++]);
        }
        ~Lend() {
            std::size_t i = 0;
            for (auto& field : fields) field.GiveBack(values[i++]);
        }
    } lend(values_, fields_);
    try {
        inserter_->Insert(values_);
        // A count already taken is kept in step: 10 becomes 11. One not yet taken is left to
        // RecordCount.
        if (recordCount_) ++*recordCount_;
    } catch (const ComError&) {
        Fail();
    }
    return std::nullopt;
}

void Recordset::CancelUpdate() {
    adding_ = false;
    // Puts the cursor's current row back over the abandoned values. Before the first fetch there
    // is no row to restore.
    if (cursor_ && started_) LoadCurrentRow();
}

void Recordset::Close() {
    // The inserter and cursor came from the session, so they are released before the hold on it is
    // dropped.
    inserter_.reset();
    cursor_.reset();
    session_.reset();
    errors_.reset();
    fields_.Reset({});
    recordCount_.reset();
    started_ = eof_ = adding_ = false;
    source_.clear();
}

}  // namespace cv::ado
