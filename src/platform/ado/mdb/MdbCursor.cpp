#include "platform/ado/mdb/MdbCursor.h"

#include "platform/ErrorNumbers.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/mdb/MdbErrors.h"
#include "platform/ado/mdb/MdbValues.h"

namespace cv::ado::mdb {

namespace {

// The row offset in a page's row table carries flags in its top bits.
constexpr int kRowOffsetMask = 0x1fff;

}  // namespace

MdbCursor::MdbCursor(std::shared_ptr<const MdbSession> session, MdbFile file, const std::string& table)
    : session_(std::move(session)), file_(std::move(file)), table_(file_.ReadTable(table)) {
    columns_ = file_.Columns(*table_);
    // libmdb cracks a row into as many fields as the format allows, whatever the table holds.
    fields_.resize(MDB_MAX_COLS);
}

bool MdbCursor::Fetch() {
    if (finished_) return false;
    if (!started_) {
        mdb_rewind_table(table_.get());
        started_ = true;
    }
    if (!mdb_fetch_row(table_.get())) {
        finished_ = true;
        values_.clear();
        return false;
    }
    ReadCurrentRow();
    return true;
}

// libmdb's row scan leaves the row's page in the handle's buffer but tells a null from an empty
// text only in the row's null mask, so the row is cracked again here to read the mask.
void MdbCursor::ReadCurrentRow() {
    MdbHandle* mdb = file_.Handle();
    const std::string& shown = file_.Shown();
    const int row = static_cast<int>(table_->cur_row) - 1;
    int start = 0;
    size_t size = 0;
    if (row < 0 || mdb_find_row(mdb, row, &start, &size) != 0) ThrowMdb(MdbFailure::Damaged, shown, "a row cannot be found");
    start &= kRowOffsetMask;
    if (static_cast<size_t>(start) + size > static_cast<size_t>(mdb->fmt->pg_size))
        ThrowMdb(MdbFailure::Damaged, shown, "a row runs past its page");
    const int cracked = mdb_crack_row(table_.get(), start, size, fields_.data());
    if (cracked < 0) ThrowMdb(MdbFailure::Damaged, shown, "a row cannot be read");
    values_.clear();
    values_.reserve(columns_.size());
    const auto* page = mdb->pg_buf;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!wanted_.empty() && !wanted_[i]) {
            values_.emplace_back();
            continue;
        }
        MdbField& field = fields_[i];
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table_->columns, i));
        if (!field.is_null && column->col_type != MDB_BOOL) {
            const auto* value = static_cast<const unsigned char*>(field.value);
            if (field.siz < 0 || !value || value < page ||
                value + field.siz > page + static_cast<size_t>(mdb->fmt->pg_size))
                ThrowMdb(MdbFailure::Damaged, shown, "a value of column '" + std::string(column->name) + "'");
        }
        values_.push_back(ReadFieldValue(mdb, *column, field, shown));
    }
}

Variant MdbCursor::Value(std::size_t index) const {
    if (index >= values_.size())
        throw ProviderFailure(err::kFail, "Either BOF or EOF is True, or the current record has been deleted.");
    return values_[index];
}

}  // namespace cv::ado::mdb
