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
// ComError 75, since a list of refused rows with rows missing would mislead. Lines are buffered and
// reach the file at least whenever the copy commits (Flush): a copy refusing a row in five would
// otherwise pay a system call per refused row.
class RejectFile {
public:
    explicit RejectFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // Creates (or empties) the file and writes its header line.
    void Start();
    // Appends one row. Raises when the buffer had to be written and could not be.
    void Add(const RejectedRow& row);
    // Writes out the rows buffered so far; the copy calls it when it commits and when a table
    // ends, so a run killed outright loses at most the lines of its last, uncommitted batch.
    void Flush();

    int64_t Rows() const { return rows_; }

    static const char* HeaderLine();

private:
    void Check(const char* what);
    [[noreturn]] void Fail(const char* what);

    std::string path_;
    std::ofstream out_;
    std::string line_;
    int64_t rows_ = 0;
};

// Where a build puts its reject file when none is named: beside an embedded target file
// ("<target>.rejects.tsv"), or this file in the current folder for a server target.
inline constexpr const char* kServerRejectFile = "cvsqlbuilder.rejects.tsv";

// The database file a login script names when it is an embedded target; nullopt for a server.
std::optional<std::string> EmbeddedTargetFile(const std::string& loginScript);

}  // namespace cv
