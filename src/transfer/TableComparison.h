#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transfer/BuildStamps.h"

namespace cv {

namespace ado::engine {
class Session;
}

enum class TableState { Equal, Differs, Missing };

// What comparing one source table with its SQL copy found.
struct TableVerdict {
    std::string sourceTable;
    std::string sqlTable;
    TableState state = TableState::Equal;
    std::string keyColumn;       // the identity column rows were matched by; empty: matched by position
    int64_t sourceRows = 0;
    int64_t rejectedRows = 0;    // source rows listed as refused, left out of the comparison
    int64_t targetRows = 0;
    int64_t differingRows = 0;   // rows missing from the target or holding another value
    std::vector<std::string> differences;  // the first few, in words
};

// Compares one source table with its SQL copy, row by row. Rows are matched by the source's
// identity column where the target has it too (the copy keeps identity values), else by position.
// A matched row is equal when every column holds what the copy would have written for the
// source value (CopiedValue). Rows for which isRejected(position) holds (1-based, in the source's
// own order, as the copy counts them) are left out and expected absent. The target must then hold
// exactly the other source rows.
//
// Both sides are streamed: the source in its own order (the order the copy read it, so positions
// agree), the target ordered by key. A source row whose key comes out of order is looked up in the
// target on its own. Memory stays flat whatever the size. At most maxShown differences are kept.
// A column the build stamps after the copy (stamps of this SQL table) is expected to hold the stamp.
// Raises ComError when a side cannot be read.
TableVerdict CompareTable(ado::engine::Session& source, ado::engine::Session& target, const std::string& sourceTable,
                          const std::string& sqlTable, const std::function<bool(int64_t)>& isRejected,
                          std::size_t maxShown, const std::vector<BuildStamp>& stamps = {});

}  // namespace cv
