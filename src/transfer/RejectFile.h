#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/UniqueFd.h"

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
// exec command writes them. Only a regular file is written (a pipe or a device is refused before it
// can hold the run). Every write is checked; a file that cannot be written raises ComError 75,
// since a list of refused rows with rows missing would mislead. Lines are held and reach the file
// at least whenever the copy commits (Flush): a copy refusing a row in five would otherwise pay a
// system call per refused row.
//
// Once a write fails the file keeps only the whole lines written before it, nothing more is
// written, and every later line is counted as lost: LinesLost and Failure then say how much of the
// list is missing and why, for the end of the run to report.
class RejectFile {
public:
    explicit RejectFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // Creates (or empties) the file and writes its header line. Raises ComError 75 for a path that
    // is not a regular file or a header that cannot be written.
    void Start();
    // Appends one row. Raises when the held lines had to be written and could not be, and for every
    // row after such a failure.
    void Add(const RejectedRow& row);
    // Writes out the rows held so far; the copy calls it when it commits and when a table ends, so a
    // run killed outright loses at most the lines of its last, uncommitted batch. Raises while the
    // file is failed.
    void Flush();
    // Writes out what is held and closes the file, without raising: what could not be written is
    // counted in LinesLost.
    void Close();
    bool IsOpen() const { return static_cast<bool>(fd_); }

    // Rows given to the file, listed or not.
    int64_t Rows() const { return rows_; }
    // Rows whose line never reached the file, and the reason; 0 and empty while the list is whole.
    int64_t LinesLost() const { return lost_; }
    const std::string& Failure() const { return failure_; }
    // What the list is missing, for the end of the run to say: "12 of 890 refused rows could not
    // be listed in '<path>' (No space left on device)"; empty while the list is whole.
    std::string Shortfall() const;

    static const char* HeaderLine();

private:
    void WriteHeld();
    void Failed(int errnum);
    [[noreturn]] void Raise() const;

    std::string path_;
    UniqueFd fd_;
    bool started_ = false;
    std::string held_;        // whole lines not written yet
    int64_t heldLines_ = 0;
    int64_t fileBytes_ = 0;   // bytes of whole lines in the file
    std::string line_;        // one line's storage, kept from row to row
    int64_t rows_ = 0;
    int64_t lost_ = 0;
    std::string failure_;
};

// Where a build puts its reject file when none is named: beside an embedded target file
// ("<target>.rejects.tsv"), or this file in the current folder for a server target.
inline constexpr const char* kServerRejectFile = "cvsqlbuilder.rejects.tsv";

// The database file a login script names when it is an embedded target; nullopt for a server.
std::optional<std::string> EmbeddedTargetFile(const std::string& loginScript);

}  // namespace cv
