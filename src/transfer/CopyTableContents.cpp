#include "transfer/CopyTableContents.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/StopRequest.h"
#include "platform/TextCase.h"
#include "platform/TsvCell.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Ui.h"
#include "transfer/BuildTarget.h"
#include "transfer/CopyValueRules.h"
#include "transfer/RejectFile.h"
#include "transfer/WriteBatch.h"

namespace cv {

namespace {

using Clock = std::chrono::steady_clock;

// Rows per destination transaction: large enough that commits cost little, small enough that the
// rows kept for a possible rewrite stay a few megabytes.
constexpr std::size_t kRowsPerBatch = 5000;
// The window repaints at this rate during a long copy, rather than after every row.
constexpr auto kYieldInterval = std::chrono::milliseconds(50);
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

// How one source field reaches the destination, worked out once per table.
struct FieldPlan {
    std::size_t source = 0;
    ado::Field* destination = nullptr;  // nullptr: no field of that name, so the value is left out
    int type = 0;
    Variant typeDefault;
    Variant failureDefault;
    // What the destination field finally held for the last default given to it. Defaults repeat
    // row after row and assignment is deterministic, so a default is converted once per table.
    const Variant* defaultGiven = nullptr;
    Variant defaultTaken;
    bool defaultAssigned = false;
    // For the current row: the destination took the source value (converted to its column), and
    // the reject file lists it as the destination holds it, as it always has.
    bool takenByDestination = false;
};

// A refused row as the refusal path needs it: its place in the source and its values as they were
// about to be written (source field order).
struct RefusedRow {
    int64_t position = 0;
    std::vector<Variant> values;
    Variant dwgno;  // the destination row's DWGNO, which names the row in a box
};

class TableCopy {
public:
    TableCopy(Ui& ui, ado::Connection& destination, CopyProgress* progress, std::string table,
              const CopyRecords& records)
        : ui_(ui), destinationConnection_(destination), progress_(progress), table_(std::move(table)),
          records_(records) {}

    CopyCounts Run(ado::Connection& source, const std::string& sourceTable, const std::string& destinationTable);

private:
    bool OpenBoth(ado::Connection& source, const std::string& sourceTable, const std::string& destinationTable);
    void PlanFields();
    // Copies the current source row; false when the copy has to end (a fault of the target).
    bool CopyRow();
    void Refused(const ComError& error);
    void KeepSavedRow(bool sourceListed);
    RefusedRow TakeRefusedRow();
    void ReportRefusal(const ComError& error, const RefusedRow& row);
    void ListRefusedRow(const ComError& error, const std::string& reason, const RefusedRow& row);
    static void AppendListedValue(std::string& cell, const Variant& value);
    std::string DwgnoText(const RefusedRow& row) const;
    const std::string& ColumnNamedBy(const std::string& description);
    std::string FindColumnNamedBy(const std::string& description) const;
    void EndOnFault(const ComError& error);
    void ReadFailed(const ComError& error);
    void RefusedAfterSave(const ado::engine::RefusedRow& refused, const WriteBatch::Row* kept, int64_t position);
    RefusedRow KeptAsRefused(const WriteBatch::Row& kept, int64_t position) const;
    void RewriteLostRows();
    void CommitBatch();
    void FlushRejects();
    void Box(const std::string& text);
    void Pace(bool force);
    bool SameMessage(const std::string& a, const std::string& b);
    const std::string& Upper(const std::string& text);

    Ui& ui_;
    ado::Connection& destinationConnection_;
    CopyProgress* progress_;
    std::string table_;
    const CopyRecords& records_;
    std::string sourceTable_;

    ado::Recordset source_;
    ado::Recordset destination_;
    std::vector<FieldPlan> plans_;
    ado::Field* dwgno_ = nullptr;
    std::size_t keyPlan_ = 0;               // the identity column, or the first column
    int64_t position_ = 0;                  // the source row being copied, from 1
    std::size_t dwgnoColumn_ = SIZE_MAX;    // DWGNO's place among the destination's columns
    std::optional<WriteBatch> batch_;
    WriteBatch::Row row_;
    std::string lastIntegrityMessage_;
    // Upper-case forms of the few refusal texts of a table: refusals alternating between two
    // texts compare them once per row, and folding the case of both each time cost more than the
    // rest of the refusal.
    std::unordered_map<std::string, std::string> upperCase_;
    // The column each refusal text names, found once per text for the same reason.
    std::unordered_map<std::string, std::string> columnNamed_;
    RejectedRow rejected_;  // the reject line being written, its storage kept
    CopyCounts counts_;
    Clock::time_point lastYield_ = Clock::now();
    Clock::time_point lastProgress_ = Clock::now();
};

// Assigns a value the way the copy insists on it: a value that does not convert is replaced by the
// empty text, one that breaks a column rule by the failure default; a second refusal is ignored and
// leaves the field unassigned. Refusals are expected by the thousand in a large copy, so assignment
// here reports them without raising. Given an rvalue, the field takes the value over when it can.
// Returns whether the value itself was taken; a refused value is left as it was.
template <class V>
bool AssignField(ado::Field& field, V&& value, const Variant& failureDefault) {
    static const Variant emptyText("");
    // A refused value is left as it was, so it can still be compared below.
    const ado::Refusal refusal = field.TrySetValue(std::forward<V>(value));
    if (refusal == ado::Refusal::None) return true;
    const Variant* second = refusal == ado::Refusal::DoesNotFit ? &emptyText : &failureDefault;
    // Assignment is deterministic: the value just refused would be refused again.
    if (!(*second == value)) field.TrySetValue(*second);
    return false;
}

CopyCounts TableCopy::Run(ado::Connection& source, const std::string& sourceTable,
                          const std::string& destinationTable) {
    sourceTable_ = sourceTable;
    if (!OpenBoth(source, sourceTable, destinationTable)) return counts_;
    batch_.emplace(destinationConnection_.Session(), kRowsPerBatch);
    batch_->OnRefusedRows([this](const ado::engine::RefusedRow& refused, const WriteBatch::Row* kept,
                                 int64_t position) { RefusedAfterSave(refused, kept, position); });

    bool counted = false;
    while (!counts_.fault) {
        try {
            if (source_.Eof()) break;
            if (!counted) {
                // The count does not change while the copy reads, so it is read once.
                counts_.total = source_.RecordCount();
                counted = true;
            }
        } catch (const ComError& error) {
            ReadFailed(error);
            break;
        }
        // A stop is taken between rows only, so every row is either saved or not begun.
        if (records_.stop != nullptr && records_.stop->Requested()) {
            counts_.stopped = true;
            break;
        }
        ++position_;
        if (!plans_.empty() && !CopyRow()) break;
        try {
            source_.MoveNext();
        } catch (const ComError& error) {
            ReadFailed(error);
            break;
        }
    }
    CommitBatch();
    Pace(true);
    source_.Close();
    destination_.Close();
    if (progress_) progress_->TableDone(table_);
    return counts_;
}

bool TableCopy::OpenBoth(ado::Connection& source, const std::string& sourceTable,
                         const std::string& destinationTable) {
    try {
        // Every row is read in turn: the engine may read them ahead while this thread writes.
        source_.Open("SELECT * FROM " + source.QuoteIdentifier(sourceTable), source, ado::CursorType::Static,
                     ado::LockType::ReadOnly, ado::ExecuteOption::AsyncFetch);
    } catch (const ComError& error) {
        counts_.notOpened = true;
        ui_.MsgBox("CopyTableContents:" + error.Description(), MsgButtons::OkOnly);
        return false;
    }
    try {
        destination_.Open("SELECT * FROM " + destinationConnection_.QuoteIdentifier(destinationTable),
                          destinationConnection_, ado::CursorType::Keyset, ado::LockType::Optimistic);
        PlanFields();
        return true;
    } catch (const ComError& error) {
        counts_.notOpened = true;
        ui_.MsgBox("CopyTableContents:" + error.Description(), MsgButtons::OkOnly);
    }
    // None of the source rows reaches the destination: they count as rows not copied.
    try {
        counts_.total = source_.RecordCount();
    } catch (const ComError&) {
        // The source cannot even be counted; its box was the one above.
    }
    source_.Close();
    return false;
}

void TableCopy::PlanFields() {
    ado::Fields& sourceFields = source_.Fields();
    // Asking for the fields of a new row describes the destination without reading any of its rows.
    destination_.AddNew();
    ado::Fields& destinationFields = destination_.Fields();
    dwgno_ = destinationFields.Find("DWGNO");
    std::optional<std::size_t> identity;
    for (std::size_t i = 0; i < sourceFields.Count(); ++i) {
        const ado::Field& field = sourceFields.Item(i);
        FieldPlan plan;
        plan.source = i;
        plan.destination = destinationFields.Find(field.Name());
        plan.type = field.Type();
        plan.typeDefault = CopyTypeDefault(field.Type(), field.Name());
        plan.failureDefault = CopyFailureDefault(field.Type());
        const bool isIdentity =
            field.Info().autoIncrement || (plan.destination != nullptr && plan.destination->Info().autoIncrement);
        if (isIdentity && !identity) identity = i;
        plans_.push_back(std::move(plan));
    }
    keyPlan_ = identity.value_or(0);
    for (std::size_t i = 0; i < destinationFields.Count(); ++i)
        if (&destinationFields.Item(i) == dwgno_) dwgnoColumn_ = i;
    destination_.CancelUpdate();
    row_.resize(plans_.size());
}

bool TableCopy::CopyRow() {
    ado::Fields& sourceFields = source_.Fields();
    // Whether the destination left a source value of this row untaken (see KeepSavedRow).
    bool sourceListed = false;
    try {
        destination_.AddNew();
        for (FieldPlan& plan : plans_) {
            if (plan.destination == nullptr) {
                sourceListed = true;
                continue;
            }
            ado::Field& sourceField = sourceFields.Item(plan.source);
            ado::Field& destination = *plan.destination;
            const Variant& value = CopyValueRef(sourceField.Value(), plan.type, plan.typeDefault);
            plan.takenByDestination = false;
            if (&value == &sourceField.Value()) {
                // Copied rather than taken over: the destination field writes it into the buffer
                // its last value left, and the source field reads the next row into its own, so a
                // text passes without allocating.
                plan.takenByDestination = AssignField(destination, value, plan.failureDefault);
            } else if (&value == plan.defaultGiven) {
                if (plan.defaultAssigned) destination.TrySetValue(plan.defaultTaken);
            } else {
                AssignField(destination, value, plan.failureDefault);
                plan.defaultGiven = &value;
                plan.defaultAssigned = destination.Assigned();
                if (plan.defaultAssigned) plan.defaultTaken = destination.Value();
            }
            sourceListed = sourceListed || !plan.takenByDestination;
        }
        batch_->BeforeSave();
        if (auto broken = destination_.TryUpdate()) {
            Refused(*broken);
            return !counts_.fault;
        }
    } catch (const ComError& error) {
        // A write the target itself cannot take (full, read-only, gone) would fail for every row
        // after this one too: the copy ends here instead of refusing them one by one.
        if (ado::IsTargetFault(error)) {
            EndOnFault(error);
            return false;
        }
        Refused(error);
        return !counts_.fault;
    }
    ++counts_.copied;
    KeepSavedRow(sourceListed);
    try {
        batch_->RowSaved(row_, position_);
    } catch (const ComError& error) {
        // A full batch failed to commit: its rows are not in the destination.
        counts_.copied -= static_cast<int32_t>(batch_->Abandon());
        counts_.fault = error.Description();
        return false;
    }
    // The batch has just committed (or the engine commits every row itself).
    if (!batch_->Open()) FlushRejects();
    Pace(false);
    return true;
}

// The saved values are kept until their transaction commits: each is exchanged with storage the
// batch hands back from rows it let go (Empty for a field left unassigned), which the field then
// writes the next row's value into. Where the destination did not take the source value, the
// source value follows the row's own values too, so that the row can be listed as a refusal
// made later (RefusedAfterSave) as it would be listed now (TakeRefusedRow).
void TableCopy::KeepSavedRow(bool sourceListed) {
    const std::size_t count = plans_.size();
    row_.resize(sourceListed ? 2 * count : count);
    for (std::size_t i = 0; i < count; ++i) {
        ado::Field* field = plans_[i].destination;
        // A slot that once held a long memo gives its room back, or every kept row would keep
        // the size of the longest value its place ever saw.
        row_[i].ReleaseRoomOver(Variant::kReusedTextRoom);
        if (field) field->ExchangeValue(row_[i]);
        else row_[i] = Variant();
    }
    if (!sourceListed) return;
    ado::Fields& sourceFields = source_.Fields();
    for (std::size_t i = 0; i < count; ++i) {
        const FieldPlan& plan = plans_[i];
        Variant& listed = row_[count + i];
        listed.ReleaseRoomOver(Variant::kReusedTextRoom);
        if (plan.destination != nullptr && plan.takenByDestination) listed = Variant();
        else listed = sourceFields.Item(plan.source).Value();
    }
}

void TableCopy::Refused(const ComError& error) {
    // Rows the destination still holds back are sent first, so that refusals among them are
    // reported before this one, in the order of the rows.
    try {
        batch_->Settle();
    } catch (const ComError& fault) {
        EndOnFault(fault);
    }
    // The refused row's values (DWGNO among them) are read before the row is discarded.
    const RefusedRow row = TakeRefusedRow();
    if (destination_.EditingNewRow()) destination_.CancelUpdate();
    RewriteLostRows();
    ReportRefusal(error, row);
    Pace(false);
}

// The row's values: where the destination took a source value, as the destination holds it,
// otherwise as the source holds it.
RefusedRow TableCopy::TakeRefusedRow() {
    RefusedRow row;
    row.position = position_;
    row.values.reserve(plans_.size());
    for (const FieldPlan& plan : plans_) {
        if (plan.destination != nullptr && plan.takenByDestination)
            row.values.push_back(plan.destination->Value());
        else
            row.values.push_back(source_.Fields().Item(plan.source).Value());
    }
    // The box names the row by the DWGNO value the destination row was given.
    if (dwgno_ != nullptr) row.dwgno = dwgno_->Value();
    return row;
}

// A row the engine sent later, in a batch, and the server refused: it was counted as copied when it
// was saved, so it is counted out and reported as a refusal at the time would have been, with the
// values and source position the batch kept for it.
void TableCopy::RefusedAfterSave(const ado::engine::RefusedRow& refused, const WriteBatch::Row* kept,
                                 int64_t position) {
    --counts_.copied;
    RefusedRow row;
    if (kept != nullptr) row = KeptAsRefused(*kept, position);
    else row.position = position;
    if (dwgnoColumn_ < refused.values.size()) row.dwgno = refused.values[dwgnoColumn_];
    ReportRefusal(refused.error, row);
}

// A kept row as a refusal lists it: the kept values, with the source's own where the destination
// did not take them (see KeepSavedRow), and the DWGNO the destination row was given.
RefusedRow TableCopy::KeptAsRefused(const WriteBatch::Row& kept, int64_t position) const {
    RefusedRow row;
    row.position = position;
    const std::size_t count = plans_.size();
    const bool sourceListed = kept.size() >= 2 * count;
    for (std::size_t i = 0; i < count && i < kept.size(); ++i) {
        row.values.push_back(sourceListed && !kept[count + i].IsEmpty() ? kept[count + i] : kept[i]);
        if (dwgno_ != nullptr && plans_[i].destination == dwgno_) row.dwgno = kept[i];
    }
    return row;
}

std::string TableCopy::DwgnoText(const RefusedRow& row) const {
    const Variant& value = row.dwgno;
    try {
        return value.IsNull() || value.IsEmpty() ? std::string() : value.CStr();
    } catch (const ComError&) {
        return {};
    }
}

// Every refusal of a row goes through here, whenever the destination reports it: the count, the
// box (where one is shown) and the reject line.
void TableCopy::ReportRefusal(const ComError& error, const RefusedRow& row) {
    ++counts_.refused;
    std::string reason;
    if (error.Number() == err::kErrorsOccurred) {
        // Shown in no box, but the row is refused all the same.
        reason = error.Description();
    } else if (error.Number() == err::kIntegrityViolation) {
        reason = "CopyTableContents:" + error.Description();
        if (!SameMessage(error.Description(), lastIntegrityMessage_)) Box(reason);
        lastIntegrityMessage_ = error.Description();
    } else {
        reason = error.Description() + "-" + DwgnoText(row);
        if (dwgno_ != nullptr) Box(reason);
    }
    ListRefusedRow(error, reason, row);
}

void TableCopy::ListRefusedRow(const ComError& error, const std::string& reason, const RefusedRow& row) {
    if (records_.rejects == nullptr) return;
    // One line's storage is kept for the whole table, its cells refilled for each refused row.
    RejectedRow& line = rejected_;
    line.database = records_.database;
    line.sourceTable = sourceTable_;
    line.sqlTable = table_;
    line.position = row.position;
    line.key.clear();
    if (keyPlan_ < row.values.size()) AppendListedValue(line.key, row.values[keyPlan_]);
    else line.key = "\\N";
    line.column = ColumnNamedBy(error.Description());
    line.reason = reason;
    line.values.resize(row.values.size());
    for (std::size_t i = 0; i < row.values.size(); ++i) {
        line.values[i].clear();
        AppendListedValue(line.values[i], row.values[i]);
    }
    try {
        records_.rejects->Add(line);
    } catch (const ComError& error2) {
        // A reject file that cannot be written would hide refused rows: the copy ends.
        counts_.fault = error2.Description();
    }
}

// A value as its reject file cell; "?" for one that has no text.
void TableCopy::AppendListedValue(std::string& cell, const Variant& value) {
    try {
        AppendTsvValue(cell, value);
    } catch (const ComError&) {
        cell = "?";
    }
}

const std::string& TableCopy::ColumnNamedBy(const std::string& description) {
    auto found = columnNamed_.find(description);
    if (found == columnNamed_.end()) {
        // Texts that carry a value of their own would each be new: the memory stays bounded.
        if (columnNamed_.size() >= 256) columnNamed_.clear();
        found = columnNamed_.emplace(description, FindColumnNamedBy(description)).first;
    }
    return found->second;
}

// The destination column a refusal's text names ("... constraint failed: T.COL", "... column
// 'COL' ..."): the longest column name found in the text as a whole word, compared without
// regard to case; empty when the text names none.
std::string TableCopy::FindColumnNamedBy(const std::string& description) const {
    const std::string text = UpperCase(description);
    const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::string best;
    for (const FieldPlan& plan : plans_) {
        if (plan.destination == nullptr) continue;
        const std::string& name = plan.destination->Name();
        if (name.size() <= best.size()) continue;
        const std::string upper = UpperCase(name);
        for (std::size_t at = text.find(upper); at != std::string::npos; at = text.find(upper, at + 1)) {
            const bool startsWord = at == 0 || !isWordChar(text[at - 1]);
            const std::size_t after = at + upper.size();
            const bool endsWord = after >= text.size() || !isWordChar(text[after]);
            if (startsWord && endsWord) {
                best = name;
                break;
            }
        }
    }
    return best;
}

// The case-insensitive comparison of EqualsNoCase, with the case folding remembered per text.
bool TableCopy::SameMessage(const std::string& a, const std::string& b) {
    return a == b || Upper(a) == Upper(b);
}

const std::string& TableCopy::Upper(const std::string& text) {
    auto found = upperCase_.find(text);
    if (found == upperCase_.end()) found = upperCase_.emplace(text, UpperCase(text)).first;
    return found->second;
}

// The source cannot be read further: the box names the failure, and the counts keep it for the
// history.
void TableCopy::ReadFailed(const ComError& error) {
    counts_.readFailure = error.Description();
    Box("CopyTableContents:" + error.Description());
}

// The row being written is given up; what the open transaction holds is committed when the target
// still takes a commit, and otherwise no longer counts as copied.
void TableCopy::EndOnFault(const ComError& error) {
    if (destination_.EditingNewRow()) destination_.CancelUpdate();
    counts_.fault = error.Description();
    try {
        batch_->Commit();
    } catch (const ComError&) {
        counts_.copied -= static_cast<int32_t>(batch_->Abandon());
    }
}

// A refused row undoes only itself on the engines we use; should an engine have rolled back the
// whole open transaction instead, the rows saved in it are written again, so a refusal never takes
// saved rows with it.
//
// A row the destination refuses the second time is counted out and reported as any refusal, in its
// place; should that refusal roll the transaction back too, the rows written again before it go
// once more. When the copy has to end (a fault of the target, a failed commit), the rows not
// written again are counted out, as the rows of any transaction lost to a fault.
void TableCopy::RewriteLostRows() {
    if (!batch_->TransactionLost()) return;
    std::vector<WriteBatch::KeptRow> rows = batch_->TakeKeptRows();
    std::size_t r = 0;
    while (r < rows.size()) {
        if (counts_.fault) {
            counts_.copied -= static_cast<int32_t>(rows.size() - r);
            return;
        }
        WriteBatch::Row& values = rows[r].values;
        try {
            destination_.AddNew();
            for (std::size_t i = 0; i < plans_.size() && i < values.size(); ++i) {
                if (plans_[i].destination == nullptr || values[i].IsEmpty()) continue;
                try {
                    plans_[i].destination->SetValue(values[i]);
                } catch (const ComError&) {
                }
            }
            batch_->BeforeSave();
            destination_.Update();
        } catch (const ComError& error) {
            if (destination_.EditingNewRow()) destination_.CancelUpdate();
            if (ado::IsTargetFault(error)) {
                counts_.copied -= static_cast<int32_t>(rows.size() - r);
                EndOnFault(error);
                return;
            }
            --counts_.copied;
            ReportRefusal(error, KeptAsRefused(values, rows[r].position));
            if (batch_->TransactionLost()) {
                std::vector<WriteBatch::KeptRow> again = batch_->TakeKeptRows();
                again.insert(again.end(), std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(r) + 1),
                             std::make_move_iterator(rows.end()));
                rows = std::move(again);
                r = 0;
            } else {
                ++r;
            }
            continue;
        }
        try {
            batch_->RowSaved(values, rows[r].position);
        } catch (const ComError& error) {
            // A full batch failed to commit: its rows, and those not yet written again, are lost.
            counts_.copied -= static_cast<int32_t>(batch_->Abandon() + (rows.size() - r - 1));
            counts_.fault = error.Description();
            return;
        }
        ++r;
    }
}

// A commit that fails loses the rows of its transaction: they do not count as copied, and the
// copy ends, since the target no longer keeps what it is given.
void TableCopy::CommitBatch() {
    if (!batch_) return;
    try {
        batch_->Commit();
    } catch (const ComError& error) {
        counts_.copied -= static_cast<int32_t>(batch_->Abandon());
        if (!counts_.fault) counts_.fault = error.Description();
    }
    FlushRejects();
}

// The reject lines of the rows refused so far reach the file with each commit, so what the target
// holds and what the list says stay in step.
void TableCopy::FlushRejects() {
    if (records_.rejects == nullptr) return;
    try {
        records_.rejects->Flush();
    } catch (const ComError& error) {
        if (!counts_.fault) counts_.fault = error.Description();
    }
}

// A box in a window pauses the copy for as long as the user takes, so what has been saved is
// committed first and the destination is not held locked meanwhile. Boxes that do not wait (the
// command line) leave the batch to its usual commit.
void TableCopy::Box(const std::string& text) {
    if (ui_.OkBoxesWait()) CommitBatch();
    ui_.MsgBox(text, MsgButtons::OkOnly);
}

void TableCopy::Pace(bool force) {
    const Clock::time_point now = Clock::now();
    if (force || now - lastYield_ >= kYieldInterval) {
        ui_.DoEvents();
        lastYield_ = now;
    }
    if (progress_ && (force || now - lastProgress_ >= kProgressInterval)) {
        progress_->TableProgress(table_, counts_.copied, counts_.total);
        lastProgress_ = now;
    }
}

}  // namespace

CopyCounts CopyTableContents(Ui& ui, ado::Connection& source, ado::Connection& destination,
                             const std::string& sourceTable, const std::string& destinationTable,
                             CopyProgress* progress, const CopyRecords& records) {
    TableCopy copy(ui, destination, progress, destinationTable, records);
    return copy.Run(source, sourceTable, destinationTable);
}

}  // namespace cv
