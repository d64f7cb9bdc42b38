#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ado/ColumnInfo.h"
#include "platform/variant/Variant.h"

namespace cv::ado::engine {

// A streaming result of one statement, as an engine produces it. The statement runs on the first
// Fetch, so a cursor opened only to add rows never reads the table.
class Cursor {
public:
    virtual ~Cursor() = default;

    // The result columns, described before the first row is read.
    virtual const std::vector<ColumnInfo>& Columns() const = 0;

    // Moves to the next row; false once past the last one.
    virtual bool Fetch() = 0;

    // The value of a column of the current row, converted to the Variant of the column's ADO type
    // (Null for SQL NULL).
    virtual Variant Value(std::size_t index) const = 0;

    // The same value written over `into` (the caller's value of the previous row), which an
    // engine may fill in place so that a text keeps its buffer from row to row. An engine may also
    // hand the value over, taking `into`'s old value in exchange: a caller reads each column of a
    // row this way once, and not through Value as well.
    virtual void ReadInto(std::size_t index, Variant& into) const { into = Value(index); }

    // The number of rows the statement gives, when the cursor has it without the session counting
    // them (a cursor that had them counted meanwhile, on a connection of its own); nullopt otherwise.
    virtual std::optional<int64_t> CountedRows() { return std::nullopt; }
};

}  // namespace cv::ado::engine
