#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace cv {

class DriveMap;

// The rows a build refused, read from its reject file (RejectFile): its header line, then one TSV
// line per refused row with the columns database key, source table, SQL table, row position (from
// 1, in the source's own order), key, column, reason and the row's values; cells escaped as
// \t \n \r \\. Only the database, the table and the position are kept, so memory grows with the
// refusals, never with the tables or with the length of a line (a refused memo may be long).
class RejectList {
public:
    // The longest beginning of a line that is kept: the database key, the source and SQL table names
    // and the row position must fit in it. The rest of a line is read through without being kept.
    static constexpr std::size_t kLineHeadLimit = 64 * 1024;

    // A missing file is an empty list (a build that transferred nothing writes none). Raises
    // ComError when the file exists but is not a regular file, cannot be read, or is not a reject
    // file: its first line is not the header a build writes, or a line lacks a cell up to the reason,
    // or a row position that is a whole number from 1, or is longer than kLineHeadLimit before it.
    static RejectList Load(const std::string& hostPath);

    void Add(std::string_view databaseKey, std::string_view sourceTable, int64_t position);
    bool Contains(std::string_view databaseKey, std::string_view sourceTable, int64_t position) const;
    std::size_t Size() const { return rows_.size(); }
    // Whether Load found a file (an empty list may come from a file with no refused row in it).
    bool FileFound() const { return fileFound_; }

private:
    // Keys name the same database in several spellings (TALDB, MAINDB, MAIN): they are kept by the
    // registry entry they copy from.
    static std::string DatabaseOf(std::string_view key);

    std::set<std::tuple<std::string, std::string, int64_t>> rows_;
    bool fileFound_ = false;
};

// Where a build writes its reject file when none is named, and so where verify reads it: beside an
// embedded target file, however the login script names that file ("<target>.rejects.tsv"), or
// "cvsqlbuilder.rejects.tsv" in the current folder for a server.
std::string DefaultRejectFilePath(const std::string& loginScript, const DriveMap& drives);

}  // namespace cv
