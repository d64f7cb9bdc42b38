#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ado/engine/Cursor.h"
#include "platform/ado/mdb/MdbFile.h"
#include "platform/ado/mdb/MdbRow.h"

namespace cv::ado::mdb {

class MdbSession;

// Streams one table with libmdb's row scan, one row in memory at a time. The cursor reads through
// a handle of its own (see MdbFile) and keeps the session alive for as long as it lives.
class MdbCursor : public engine::Cursor {
public:
    MdbCursor(std::shared_ptr<const MdbSession> session, MdbFile file, const std::string& table);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch() override;
    Variant Value(std::size_t index) const override;
    void ReadInto(std::size_t index, Variant& into) const override;

    // Limits reading to the columns marked true (one flag per column); the others read as Empty.
    // A query that looks at a few columns then skips decoding the rest, long values above all.
    void ReadOnlyColumns(std::vector<bool> wanted) { wanted_ = std::move(wanted); }

    // The current row's values in column order.
    const std::vector<Variant>& Row() const { return values_; }

    // The row count the table's definition records.
    int64_t StoredRows() const { return table_->num_rows; }

private:
    void ReadCurrentRow();

    std::shared_ptr<const MdbSession> session_;
    MdbFile file_;
    TableDefHandle table_;  // declared after file_: released before the handle it points into
    std::vector<ColumnInfo> columns_;
    std::vector<MdbField> fields_;
    std::vector<Variant> values_;
    std::vector<bool> wanted_;  // empty: every column
    ScanWatch watch_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace cv::ado::mdb
