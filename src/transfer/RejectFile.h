#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace cv {

// One row a copy could not save.
struct RejectedRow {
    std::string database;     // the database key of the run
    std::string sourceTable;
    std::string sqlTable;
    int64_t position = 0;     // the row's place in the source table, from 1
    std::string key;          // the row's key value: its identity column, or its first column
    std::string column;       // the column the refusal names, empty when it names none
    std::string reason;       // the refusal as the box shows it
    std::vector<std::string> values;  // the row's values as TSV cells, in source field order
};

// The reject file of a run: a header line, then one TSV line per refused row, cells escaped as the
// exec command writes them. Every write is checked; a file that cannot be written raises
// ComError 75, since a list of refused rows with rows missing would mislead.
class RejectFile {
public:
    explicit RejectFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // Creates (or empties) the file and writes its header line.
    void Start();
    // Appends one row and flushes it, so an interrupted run leaves every row it refused.
    void Add(const RejectedRow& row);

    int64_t Rows() const { return rows_; }

    static const char* HeaderLine();

private:
    void Check(const char* what);

    std::string path_;
    std::ofstream out_;
    int64_t rows_ = 0;
};

// Where a build puts its reject file when none is named: beside an embedded target file
// ("<target>.rejects.tsv"), or this file in the current folder for a server target.
inline constexpr const char* kServerRejectFile = "cvsqlbuilder.rejects.tsv";

// The database file a login script names when it is an embedded target; nullopt for a server.
std::optional<std::string> EmbeddedTargetFile(const std::string& loginScript);

}  // namespace cv
