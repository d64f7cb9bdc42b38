#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transfer/ComparedColumns.h"
#include "transfer/TableComparison.h"

namespace cv {

namespace ado::engine {
class Session;
}

// What matching the rows of one table needs, whichever way they are matched, and the verdict they
// fill in: the row counts, the counts of rows that differ, and the rows named.
struct ComparisonScope {
    ado::engine::Session& source;
    ado::engine::Session& target;
    std::string sourceSql;  // every source row, in the source's own order
    std::string targetSql;  // every target row
    ComparedColumns& columns;
    const std::function<bool(int64_t)>& isRejected;
    std::size_t maxShown;
    TableVerdict& verdict;
};

// The rows a comparison names, of two kinds: source rows (missing or different) and target rows
// that match none. Each list keeps at most maxShown; the verdict gets maxShown in all, in turn.
struct NamedRows {
    std::vector<std::string> source;
    std::vector<std::string> target;

    static void Add(std::vector<std::string>& list, std::size_t maxShown, const std::function<std::string()>& text) {
        if (list.size() < maxShown) list.push_back(text());
    }
    void MoveInto(std::vector<std::string>& differences, std::size_t maxShown) {
        for (std::size_t i = 0; differences.size() < maxShown && (i < source.size() || i < target.size()); ++i) {
            if (i < source.size()) differences.push_back(std::move(source[i]));
            if (i < target.size() && differences.size() < maxShown) differences.push_back(std::move(target[i]));
        }
    }
};

// Matches rows by the identity column both sides share (ComparedColumns::HasKey).
void CompareByKey(ComparisonScope& scope);
// Matches rows as multisets of rows, in any order.
void CompareAsSets(ComparisonScope& scope);

}  // namespace cv
