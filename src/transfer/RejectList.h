#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace cv {

class DriveMap;

// The rows a build refused, read from its reject file: TSV with a header line and the columns
// database key, source table, SQL table, row position (1-based, in the source's own order), key
// values, column, reason, values; cells escaped as \t \n \r \\. Only the database, the table and
// the position are kept, so memory grows with the refusals, never with the tables.
class RejectList {
public:
    // A missing file is an empty list (a build that refused nothing may not write one). A file that
    // exists but cannot be read, or a line without a row position, raises ComError.
    static RejectList Load(const std::string& hostPath);

    void Add(std::string_view databaseKey, std::string_view sourceTable, int64_t position);
    bool Contains(std::string_view databaseKey, std::string_view sourceTable, int64_t position) const;
    std::size_t Size() const { return rows_.size(); }

private:
    // Keys name the same database in several spellings (TALDB, MAINDB, MAIN): they are kept by the
    // registry entry they copy from.
    static std::string DatabaseOf(std::string_view key);

    std::set<std::tuple<std::string, std::string, int64_t>> rows_;
};

// Where a build writes its reject file when none is named: "<target>.rejects.tsv" beside an embedded
// target, "cvsqlbuilder.rejects.tsv" in the current folder for a server.
std::string DefaultRejectFilePath(std::string_view loginScript, const DriveMap& drives);

}  // namespace cv
