#pragma once

#include <vector>

#include "platform/ado/ColumnInfo.h"
#include "platform/variant/Variant.h"

namespace cv::ado::engine {

// Adds rows to one table through a statement prepared once and bound anew for every row, so a
// million-row copy does not parse SQL a million times.
class RowInserter {
public:
    virtual ~RowInserter() = default;

    // Inserts one row. values[i] belongs to the i-th column the inserter was prepared for and has
    // already been converted to that column's type and passed its column rules in field
    // assignment (an engine may skip checking them again); Empty means "not assigned" and leaves
    // the column to the engine (an autoincrement column numbers the row).
    virtual void Insert(const std::vector<Variant>& values) = 0;
};

}  // namespace cv::ado::engine
