#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ado/engine/Cursor.h"
#include "platform/ado/mdb/MdbCursor.h"
#include "platform/ado/mdb/MdbQuery.h"
#include "platform/ado/mdb/MdbRowFilter.h"

namespace cv::ado::mdb {

// The result of a read query over a table scan: the rows the WHERE keeps, one at a time, with the
// columns the query names; or, for COUNT(*), one row holding the number of those rows as a Long.
// Names are matched to the table's columns when the cursor is made, so an unknown column or a
// comparison Jet cannot make is reported before any row is read.
class MdbQueryCursor : public engine::Cursor {
public:
    MdbQueryCursor(std::unique_ptr<MdbCursor> scan, const ReadQuery& query, const std::string& shown);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch() override;
    Variant Value(std::size_t index) const override;

    // The number of rows the query gives, counted by a pass of this cursor's own (which uses the
    // cursor up) and decoding only the columns the WHERE needs.
    int64_t CountRows();

private:
    // Moves the scan to the next row the WHERE keeps; false at the end.
    bool NextKeptRow();

    std::unique_ptr<MdbCursor> scan_;
    bool counting_ = false;
    std::optional<RowFilter> filter_;
    std::vector<size_t> projection_;  // result column -> table column
    std::vector<ColumnInfo> columns_;
    std::optional<int32_t> count_;  // COUNT(*): set while on its one row
    bool countGiven_ = false;
};

}  // namespace cv::ado::mdb
