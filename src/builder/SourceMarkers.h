#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cv::builder {

// One statement of the fix-ups a build runs on its sources before copying them: the empty source
// markers of the folder table in the main and the archive database (both get 'MAIN': archived
// folders still belong to the main register) and the main database's tray name.
struct SourceMarkerFix {
    const char* key;         // the grid's database key
    const char* table;       // the source table
    const char* column;      // the marker column, unquoted
    const char* value;       // the marker it gets, unquoted
    const char* assignment;  // the SET clause as run on the source
    const char* condition;   // the WHERE clause as run on the source
};

const std::vector<SourceMarkerFix>& SourceMarkerFixes();

// The markers a build could not fill in a source it cannot write (a genuine Access file): they are
// filled in the table's SQL copy instead, once the source has been transferred. The copy turns a
// missing text into an empty one, so each marker is set there where the column is empty or Null.
class PendingMarkers {
public:
    void Add(const SourceMarkerFix& fix) { pending_.push_back(&fix); }
    bool Any(std::string_view key) const;

    struct SqlCopyUpdate {
        std::string sourceTable;
        std::string statement;
    };
    // One UPDATE per marker of the key's database, in the order the fix-ups run. quotedTable turns
    // a source table name into the quoted name of its SQL copy.
    std::vector<SqlCopyUpdate> UpdatesFor(std::string_view key,
                                          const std::function<std::string(const std::string&)>& quotedTable) const;

private:
    std::vector<const SourceMarkerFix*> pending_;
};

}  // namespace cv::builder
