#pragma once

#include <string>
#include <vector>

namespace cv {

// A value the build writes into its SQL copies after the copy, which verify expects in place of the
// copied one: the document source stamped on every row of the NEWMAIN tables (always), and the
// source markers a read-only source gets in its SQL copy (onlyWhereMissing: where the source's own
// value is missing, the marker is accepted as well as the copied value, since a writable source
// keeps the cases its fix-ups do not fill).
struct BuildStamp {
    std::string sqlTable;
    std::string column;
    std::string value;
    bool onlyWhereMissing = false;
};

// The stamps of Build Database: the document sources its post-build statements write, then the
// source markers (kept in step with the fix-ups of the source tables).
const std::vector<BuildStamp>& BuildStamps();

// The statement that writes a stamp on every row of its table, as
// "UPDATE [NEWMAIN] SET [DBSOURCE]='MAIN'".
std::string StampStatement(const BuildStamp& stamp);

}  // namespace cv
