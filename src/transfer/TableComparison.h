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
    std::string keyColumn;       // the identity column rows were matched by; empty: matched as a set
    int64_t sourceRows = 0;
    int64_t rejectedRows = 0;    // source rows listed as refused, left out of the comparison
    int64_t targetRows = 0;
    int64_t differingRows = 0;   // source rows missing from the target or holding another value there
    int64_t extraRows = 0;       // target rows matching no source row: added, repeated, or refused after all
    // The two counts above are lower bounds: so many rows differ that naming them all would take
    // more memory than verify allows itself.
    bool countsAtLeast = false;
    std::vector<std::string> differences;  // the first few, in words
};

// Compares one source table with its SQL copy. Every target row must hold what the copy writes for
// one source row (CopiedValue, and a stamp the build writes after the copy), and every source row
// but those for which isRejected(position) holds (1-based, in the source's own order, as the copy
// counts them) must have one target row.
//
// Rows are matched by the source's identity column where the target has it too (the copy keeps
// identity values): the source is read in its own order (so positions agree), the target ordered by
// key, and a source row whose key comes out of order is looked up on its own. A table without one is
// compared as a multiset of rows, whatever order either side gives them in: a first pass sums row
// fingerprints per bucket; only when buckets disagree are the rows in them named, in further passes.
// Memory stays flat whatever the size: it grows with the rows out of key order, the refused rows and
// the rows named, never with the table.
//
// Named: source rows missing from the target or holding another value, and target rows that match
// no source row (added, a second copy, or a row listed as refused): at most maxShown in all, the two
// kinds taken in turn, with their values (long ones cut). A count line leads when the counts disagree.
// Raises ComError when a side cannot be read.
TableVerdict CompareTable(ado::engine::Session& source, ado::engine::Session& target, const std::string& sourceTable,
                          const std::string& sqlTable, const std::function<bool(int64_t)>& isRejected,
                          std::size_t maxShown, const std::vector<BuildStamp>& stamps = {});

}  // namespace cv
