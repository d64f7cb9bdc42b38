#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// The accounts of every table a run copied, in the order they were copied, and whether the run's
// list of refused rows is whole, kept after the run so a view can show them.
class CopySummary {
public:
    void Clear() {
        tables_.clear();
        rejectListShortfall_.clear();
    }
    void Add(TableAccount account) { tables_.push_back(std::move(account)); }

    const std::vector<TableAccount>& Tables() const { return tables_; }
    TableAccount Total() const;

    // What the reject file is missing ("12 of 890 refused rows could not be listed in ..."), empty
    // when it lists every refused row.
    void SetRejectListShortfall(std::string shortfall) { rejectListShortfall_ = std::move(shortfall); }
    const std::string& RejectListShortfall() const { return rejectListShortfall_; }

    // The summary as aligned text, one table a line and a total line:
    //   Database  Source table  SQL table  Source rows  Copied  Refused  Not copied
    // showName, when given, turns each name into the text shown (a terminal wants control
    // characters escaped); the columns are aligned on what is shown.
    std::string Text(const std::function<std::string(std::string_view)>& showName = {}) const;

private:
    std::vector<TableAccount> tables_;
    std::string rejectListShortfall_;
};

}  // namespace cv
