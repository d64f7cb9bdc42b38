#include "transfer/CopyTableContents.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Ui.h"
#include "transfer/BuildTarget.h"
#include "transfer/CopyValueRules.h"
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
};

class TableCopy {
public:
    TableCopy(Ui& ui, ado::Connection& destination, CopyProgress* progress, std::string table)
        : ui_(ui), destinationConnection_(destination), progress_(progress), table_(std::move(table)) {}

    CopyCounts Run(ado::Connection& source, const std::string& sourceTable, const std::string& destinationTable);

private:
    bool OpenBoth(ado::Connection& source, const std::string& sourceTable, const std::string& destinationTable);
    void PlanFields();
    void CopyRow();
    void Refused(const ComError& error);
    void RefusedAfterSave(ado::engine::RefusedRow& row);
    std::string DwgnoText() const;
    void ReportRefusal(const ComError& error, const std::string& dwgno);
    void RewriteLostRows();
    void CommitBatch();
    void Box(const std::string& text);
    void Pace(bool force);
    bool SameMessage(const std::string& a, const std::string& b);
    const std::string& Upper(const std::string& text);

    Ui& ui_;
    ado::Connection& destinationConnection_;
    CopyProgress* progress_;
    std::string table_;

    ado::Recordset source_;
    ado::Recordset destination_;
    std::vector<FieldPlan> plans_;
    ado::Field* dwgno_ = nullptr;
    std::size_t dwgnoColumn_ = SIZE_MAX;  // DWGNO's place among the destination's columns
    std::optional<WriteBatch> batch_;
    WriteBatch::Row row_;
    std::string lastIntegrityMessage_;
    // Upper-case forms of the few refusal texts of a table: refusals alternating between two
    // texts compare them once per row, and folding the case of both each time cost more than the
    // rest of the refusal.
    std::unordered_map<std::string, std::string> upperCase_;
    CopyCounts counts_;
    Clock::time_point lastYield_ = Clock::now();
    Clock::time_point lastProgress_ = Clock::now();
};

// Assigns a value the way the copy insists on it: a value that does not convert is replaced by the
// empty text, one that breaks a column rule by the failure default; a second refusal is ignored and
// leaves the field unassigned. Refusals are expected by the thousand in a large copy, so assignment
// here reports them without raising. Given an rvalue, the field takes the value over when it can.
template <class V>
void AssignField(ado::Field& field, V&& value, const Variant& failureDefault) {
    static const Variant emptyText("");
    // A refused value is left as it was, so it can still be compared below.
    const ado::Refusal refusal = field.TrySetValue(std::forward<V>(value));
    if (refusal == ado::Refusal::None) return;
    const Variant* second = refusal == ado::Refusal::DoesNotFit ? &emptyText : &failureDefault;
    // Assignment is deterministic: the value just refused would be refused again.
    if (!(*second == value)) field.TrySetValue(*second);
}

CopyCounts TableCopy::Run(ado::Connection& source, const std::string& sourceTable,
                          const std::string& destinationTable) {
    if (!OpenBoth(source, sourceTable, destinationTable)) return counts_;
    batch_.emplace(destinationConnection_.Session(), kRowsPerBatch);
    batch_->OnRefusedRows([this](ado::engine::RefusedRow& row) { RefusedAfterSave(row); });

    bool counted = false;
    while (true) {
        try {
            if (source_.Eof()) break;
            if (!counted) {
                // The count does not change while the copy reads, so it is read once.
                counts_.total = source_.RecordCount();
                counted = true;
            }
        } catch (const ComError& error) {
            Box("CopyTableContents:" + error.Description());
            break;
        }
        if (!plans_.empty()) CopyRow();
        try {
            source_.MoveNext();
        } catch (const ComError& error) {
            Box("CopyTableContents:" + error.Description());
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
        source_.Open("SELECT * FROM " + source.QuoteIdentifier(sourceTable), source, ado::CursorType::Static,
                     ado::LockType::ReadOnly);
        destination_.Open("SELECT * FROM " + destinationConnection_.QuoteIdentifier(destinationTable),
                          destinationConnection_, ado::CursorType::Keyset, ado::LockType::Optimistic);
        PlanFields();
        return true;
    } catch (const ComError& error) {
        ui_.MsgBox("CopyTableContents:" + error.Description(), MsgButtons::OkOnly);
        return false;
    }
}

void TableCopy::PlanFields() {
    ado::Fields& sourceFields = source_.Fields();
    // Asking for the fields of a new row describes the destination without reading any of its rows.
    destination_.AddNew();
    ado::Fields& destinationFields = destination_.Fields();
    for (std::size_t i = 0; i < sourceFields.Count(); ++i) {
        const ado::Field& field = sourceFields.Item(i);
        FieldPlan plan;
        plan.source = i;
        plan.destination = destinationFields.Find(field.Name());
        plan.type = field.Type();
        plan.typeDefault = CopyTypeDefault(field.Type(), field.Name());
        plan.failureDefault = CopyFailureDefault(field.Type());
        plans_.push_back(std::move(plan));
    }
    dwgno_ = destinationFields.Find("DWGNO");
    for (std::size_t i = 0; i < destinationFields.Count(); ++i)
        if (&destinationFields.Item(i) == dwgno_) dwgnoColumn_ = i;
    destination_.CancelUpdate();
    row_.resize(plans_.size());
}

void TableCopy::CopyRow() {
    ado::Fields& sourceFields = source_.Fields();
    try {
        destination_.AddNew();
        for (FieldPlan& plan : plans_) {
            if (plan.destination == nullptr) continue;
            ado::Field& sourceField = sourceFields.Item(plan.source);
            ado::Field& destination = *plan.destination;
            const Variant& value = CopyValueRef(sourceField.Value(), plan.type, plan.typeDefault);
            if (&value == &sourceField.Value()) {
                // The source value is not needed after this row: the destination takes it over.
                AssignField(destination, sourceField.TakeValue(), plan.failureDefault);
            } else if (&value == plan.defaultGiven) {
                if (plan.defaultAssigned) destination.TrySetValue(plan.defaultTaken);
            } else {
                AssignField(destination, value, plan.failureDefault);
                plan.defaultGiven = &value;
                plan.defaultAssigned = destination.Assigned();
                if (plan.defaultAssigned) plan.defaultTaken = destination.Value();
            }
        }
        batch_->BeforeSave();
        if (auto broken = destination_.TryUpdate()) {
            Refused(*broken);
            return;
        }
        ++counts_.copied;
        // The saved values are kept until their transaction commits, taken from the row just saved
        // (Empty for a field left unassigned).
        row_.resize(plans_.size());
        for (std::size_t i = 0; i < plans_.size(); ++i) {
            ado::Field* field = plans_[i].destination;
            row_[i] = field && field->Assigned() ? field->TakeValue() : Variant();
        }
        batch_->RowSaved(row_);
    } catch (const ComError& error) {
        Refused(error);
        return;
    }
    Pace(false);
}

void TableCopy::Refused(const ComError& error) {
    // The refused row's DWGNO names it in the box, so it is read before the row is discarded.
    const std::string dwgno = DwgnoText();
    if (destination_.EditingNewRow()) destination_.CancelUpdate();
    RewriteLostRows();
    ReportRefusal(error, dwgno);
    Pace(false);
}

// A row the engine sent later, in a batch, and the server refused: it was counted as copied when it
// was saved, so it is counted out, and reported as a refusal at the time would have been.
void TableCopy::RefusedAfterSave(ado::engine::RefusedRow& row) {
    --counts_.copied;
    std::string dwgno;
    if (dwgnoColumn_ < row.values.size()) {
        const Variant& value = row.values[dwgnoColumn_];
        try {
            if (!value.IsNull() && !value.IsEmpty()) dwgno = value.CStr();
        } catch (const ComError&) {
        }
    }
    ReportRefusal(row.error, dwgno);
}

std::string TableCopy::DwgnoText() const {
    if (dwgno_ == nullptr) return {};
    const Variant& value = dwgno_->Value();
    try {
        return value.IsNull() || value.IsEmpty() ? std::string() : value.CStr();
    } catch (const ComError&) {
        return {};
    }
}

void TableCopy::ReportRefusal(const ComError& error, const std::string& dwgno) {
    if (error.Number() == err::kErrorsOccurred) return;
    if (error.Number() == err::kIntegrityViolation) {
        const std::string text = "CopyTableContents:" + error.Description();
        if (!SameMessage(error.Description(), lastIntegrityMessage_)) Box(text);
        lastIntegrityMessage_ = error.Description();
        return;
    }
    if (dwgno_ != nullptr) Box(error.Description() + "-" + dwgno);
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

// A refused row undoes only itself on the engines we use; should an engine have rolled back the
// whole open transaction instead, the rows saved in it are written again, so a refusal never takes
// saved rows with it.
void TableCopy::RewriteLostRows() {
    if (!batch_->TransactionLost()) return;
    std::vector<WriteBatch::Row> rows = batch_->TakeKeptRows();
    for (WriteBatch::Row& row : rows) {
        try {
            destination_.AddNew();
            for (std::size_t i = 0; i < plans_.size() && i < row.size(); ++i) {
                if (plans_[i].destination == nullptr || row[i].IsEmpty()) continue;
                try {
                    plans_[i].destination->SetValue(row[i]);
                } catch (const ComError&) {
                }
            }
            batch_->BeforeSave();
            destination_.Update();
            batch_->RowSaved(row);
        } catch (const ComError&) {
            if (destination_.EditingNewRow()) destination_.CancelUpdate();
            --counts_.copied;
        }
    }
}

void TableCopy::CommitBatch() {
    try {
        batch_->Commit();
    } catch (const ComError& error) {
        // Rows that could not be committed are not in the destination: they do not count as copied.
        counts_.copied -= static_cast<int32_t>(batch_->Abandon());
        ui_.MsgBox("CopyTableContents:" + error.Description(), MsgButtons::OkOnly);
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
                             CopyProgress* progress) {
    TableCopy copy(ui, destination, progress, destinationTable);
    return copy.Run(source, sourceTable, destinationTable);
}

}  // namespace cv
