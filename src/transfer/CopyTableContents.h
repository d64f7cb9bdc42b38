#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cv {

class Ui;
class CopyProgress;
class RejectFile;
class StopRequest;

namespace ado {
class Connection;
}

// The counts of one table copy: total is the source row count, copied the destination rows saved
// (and committed), refused the rows the destination would not take.
struct CopyCounts {
    int32_t total = 0;
    int32_t copied = 0;
    int32_t refused = 0;
    // The copy could not start: a record set could not be opened (its box was shown).
    bool notOpened = false;
    // The copy ended at a fault of the target or of the reject file (storage full, I/O error,
    // read-only target, lost connection, a failed commit): its description. No box was shown; the
    // caller reports it once.
    std::optional<std::string> fault;
    // The source could not be read to its end (a damaged page, a row that cannot be read): the
    // description shown in the copy's box. The rows after it were not copied.
    std::optional<std::string> readFailure;
    // The copy stopped at a row boundary on a stop request.
    bool stopped = false;
};

// Where a copy sends what it does besides saving rows; every member is optional.
struct CopyRecords {
    std::string database;                // the database key named in reject lines
    RejectFile* rejects = nullptr;       // each refused row is listed here
    const StopRequest* stop = nullptr;   // read at every row boundary
};

// Copies every row of one source table into one destination table, replacing missing values by
// the defaults the created schema accepts. Refused rows are reported in boxes (and the reject
// file) and skipped; rows saved before a refusal stay saved. A fault of the target ends the copy
// with what was committed counted. Never raises.
CopyCounts CopyTableContents(Ui& ui, ado::Connection& source, ado::Connection& destination,
                             const std::string& sourceTable, const std::string& destinationTable,
                             CopyProgress* progress = nullptr, const CopyRecords& records = {});

}  // namespace cv
