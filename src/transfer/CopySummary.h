#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cv {

// What became of one table's rows in a run.
struct TableAccount {
    std::string database;
    std::string sourceTable;
    std::string sqlTable;
    int64_t sourceRows = 0;
    int64_t copied = 0;
    int64_t refused = 0;

    // Rows neither saved nor refused: lost to a fault of the target, or left by a stop.
    int64_t NotCopied() const { return sourceRows - copied - refused; }
};

// The accounts of every table a run copied, in the order they were copied, kept after the run so a
// view can show them.
class CopySummary {
public:
    void Clear() { tables_.clear(); }
    void Add(TableAccount account) { tables_.push_back(std::move(account)); }

    const std::vector<TableAccount>& Tables() const { return tables_; }
    TableAccount Total() const;

    // The summary as aligned text, one table a line and a total line:
    //   Database  Source table  SQL table  Source rows  Copied  Refused  Not copied
    std::string Text() const;

private:
    std::vector<TableAccount> tables_;
};

}  // namespace cv
