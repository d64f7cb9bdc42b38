#pragma once

#include <cstdint>
#include <string>

namespace cv {

class Ui;
class CopyProgress;

namespace ado {
class Connection;
}

// The counts of one table copy: total is the source row count, copied the destination rows saved.
struct CopyCounts {
    int32_t total = 0;
    int32_t copied = 0;
};

// Copies every row of one source table into one destination table, replacing missing values by
// the defaults the created schema accepts. Refused rows are reported in boxes and skipped; rows
// saved before a refusal stay saved. Never raises.
CopyCounts CopyTableContents(Ui& ui, ado::Connection& source, ado::Connection& destination,
                             const std::string& sourceTable, const std::string& destinationTable,
                             CopyProgress* progress = nullptr);

}  // namespace cv
