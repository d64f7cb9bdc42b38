#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cv {

class DriveMap;
class StopRequest;

// A source row the destination would not take.
struct RefusedRow {
    int64_t row = 0;  // position of the row in the source table, from 1
    int32_t number = 0;
    std::string reason;
};

// What became of one table.
struct TableConversion {
    std::string table;
    int64_t rowsRead = 0;
    int64_t rowsCopied = 0;
    int64_t rowsRefused = 0;
    // The first kRefusalsKept refusals in full; rowsRefused counts them all.
    std::vector<RefusedRow> refusals;

    static constexpr size_t kRefusalsKept = 100;
};

struct ConversionReport {
    std::vector<TableConversion> tables;
    // Unfinished copies of interrupted conversions into the same destination, removed first.
    std::vector<std::string> leftoversRemoved;

    int64_t RowsRead() const;
    int64_t RowsCopied() const;
    int64_t RowsRefused() const;
};

// Hears each table as soon as its rows have been copied.
using ConversionProgress = std::function<void(const TableConversion&)>;

// Options of a conversion beyond the two paths.
struct ConversionOptions {
    bool overwrite = false;             // replace an existing destination file
    const StopRequest* stop = nullptr;  // read at every row: a request ends the conversion, nothing written
};

// Writes a Jet-style copy of the database at sourcePath (a genuine Access/Jet file or a Jet-style
// one) to destinationPath: every user table with its column types, sizes, required flags,
// zero-length rules and counters, and every row. Paths are Windows-style (through the drive map)
// or host paths. The copy is written under a temporary name beside the destination and renamed
// into place at the end, so a failure or a stop never leaves a half-written destination; copies
// left there by conversions that were killed are removed first. Refused rows are counted and
// listed, the rest carries on; anything else, a stop included, raises ComError naming the file.
ConversionReport ConvertToJetStyle(const DriveMap& drives, const std::string& sourcePath,
                                   const std::string& destinationPath, const ConversionProgress& progress = {},
                                   const ConversionOptions& options = {});

}  // namespace cv
