/*
 * Streams a table's rows through libmdb. Each Fetch advances the scan, passes it to the scan
 * watch, then decodes the row into one buffer, which Value and ReadInto serve until the next
 * Fetch.
 */
#include "platform/ado/mdb/MdbCursor.h"

#include "platform/ErrorNumbers.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/mdb/MdbErrors.h"
#include "platform/ado/mdb/MdbRow.h"

namespace cv::ado::mdb {

// ReadTable must run on the member, as the parameter is already moved from; this relies on file_
// being declared before table_.
MdbCursor::MdbCursor(std::shared_ptr<const MdbSession> session, MdbFile file, const std::string& table)
    : session_(std::move(session)), file_(std::move(file)), table_(file_.ReadTable(table)) {
    columns_ = file_.Columns(*table_);
}

bool MdbCursor::Fetch() {
    // After the end, further calls return false without asking libmdb again.
    if (finished_) return false;
    if (!started_) {
        mdb_rewind_table(table_.get());
        started_ = true;
    }
    if (!mdb_fetch_row(table_.get())) {
        finished_ = true;
        // With no values left, Value and ReadInto raise the BOF/EOF error for every index.
        values_.clear();
        watch_.AtEnd(file_.Handle(), *table_, file_.Shown());
        watch_.CheckRowCount(*table_, file_.Shown());
        return false;
    }
    watch_.AfterRow(file_.Handle(), *table_, file_.Shown());
    ReadCurrentRow();
    return true;
}

void MdbCursor::ReadCurrentRow() {
    ReadScannedRow(file_.Handle(), *table_, fields_, file_.Shown(), values_, wanted_);
}

Variant MdbCursor::Value(std::size_t index) const {
    if (index >= values_.size())
        throw ProviderFailure(err::kFail, "Either BOF or EOF is True, or the current record has been deleted.");
    return values_[index];
}

void MdbCursor::ReadInto(std::size_t index, Variant& into) const {
    if (index >= values_.size())
        throw ProviderFailure(err::kFail, "Either BOF or EOF is True, or the current record has been deleted.");
    // A copy into the caller's value keeps its text buffer.
    into = values_[index];
}

}  // namespace cv::ado::mdb
