/*
 * Holds the fixed list of stamps and words each as an UPDATE without a WHERE clause, so it reaches
 * every row.
 */
#include "transfer/BuildStamps.h"

namespace cv {

const std::vector<BuildStamp>& BuildStamps() {
    // Built on the first call and kept until the program ends, so pointers to its elements stay
    // valid.
    static const std::vector<BuildStamp> stamps{
        {"NEWMAIN", "DBSOURCE", "MAIN", false},
        {"NEWMAIN-ARCH", "DBSOURCE", "ARCH", false},
        {"NEWMAIN-SCAN", "DBSOURCE", "SCAN", false},
        {"FOLDERTBL", "CDBSOURCE", "MAIN", true},
        {"FOLDERTBL", "FDBSOURCE", "MAIN", true},
        {"FOLDERTBL-ARCH", "CDBSOURCE", "MAIN", true},
        {"FOLDERTBL-ARCH", "FDBSOURCE", "MAIN", true},
        {"USERSETTINGS", "TRAYRECENT", "Recent", true},
    };
    return stamps;
}

std::string StampStatement(const BuildStamp& stamp) {
    return "UPDATE [" + stamp.sqlTable + "] SET [" + stamp.column + "]='" + stamp.value + "'";
}

}  // namespace cv
