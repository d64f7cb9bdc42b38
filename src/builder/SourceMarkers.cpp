/*
 * Holds the table of marker fix-ups and turns those a build has set aside into UPDATE statements
 * for the SQL copies. PendingMarkers keeps pointers to the fixes handed to Add, so they must
 * outlive it, as the static entries of SourceMarkerFixes do. UpdatesFor picks the fixes of one
 * database key and writes a repeated marker once.
 */
#include "builder/SourceMarkers.h"

#include <algorithm>

namespace cv::builder {

const std::vector<SourceMarkerFix>& SourceMarkerFixes() {
    static const std::vector<SourceMarkerFix> fixes{
        {"TALDB", "FOLDERTBL", "CDBSOURCE", "MAIN", "[CDBSOURCE]='MAIN'", "[CDBSOURCE] = ''"},
        {"TALDB", "FOLDERTBL", "FDBSOURCE", "MAIN", "[FDBSOURCE]='MAIN'", "[FDBSOURCE] = ''"},
        {"TALDB", "FOLDERTBL", "CDBSOURCE", "MAIN", "[CDBSOURCE]='MAIN'", "[CDBSOURCE] IS NULL"},
        {"TALDB", "FOLDERTBL", "FDBSOURCE", "MAIN", "[FDBSOURCE]='MAIN'", "[FDBSOURCE] IS NULL"},
        {"TALDB", "USERSETTINGS", "TRAYRECENT", "Recent", "[TRAYRECENT]='Recent'", "[TRAYRECENT]=''"},
        {"ARCHDB", "FOLDERTBL", "CDBSOURCE", "MAIN", "[CDBSOURCE]='MAIN'", "[CDBSOURCE]=''"},
        {"ARCHDB", "FOLDERTBL", "FDBSOURCE", "MAIN", "[FDBSOURCE]='MAIN'", "[FDBSOURCE]=''"},
    };
    return fixes;
}

bool PendingMarkers::Any(std::string_view key) const {
    // The string_view makes this a comparison of text, not of pointers, and it heeds case.
    return std::any_of(pending_.begin(), pending_.end(), [&](const SourceMarkerFix* fix) { return fix->key == key; });
}

std::vector<PendingMarkers::SqlCopyUpdate> PendingMarkers::UpdatesFor(
    std::string_view key, const std::function<std::string(const std::string&)>& quotedTable) const {
    std::vector<SqlCopyUpdate> updates;
    std::vector<std::string> done;
    for (const SourceMarkerFix* fix : pending_) {
        if (fix->key != key) continue;
        // The source form runs the empty and the Null case as two statements; one covers both here.
        std::string marker = std::string(fix->table) + "." + fix->column;
        // With all five TALDB fixes pending, the second CDBSOURCE and FDBSOURCE entries are
        // skipped here, which leaves three updates.
        if (std::find(done.begin(), done.end(), marker) != done.end()) continue;
        done.push_back(std::move(marker));
        const std::string column = std::string("[") + fix->column + "]";
        // The WHERE clause joins both cases with OR, so a column that already holds another text
        // keeps it.
        updates.push_back({fix->table, "UPDATE " + quotedTable(fix->table) + " SET " + column + "='" + fix->value +
                                           "' WHERE " + column + "='' OR " + column + " IS NULL"});
    }
    return updates;
}

}  // namespace cv::builder
