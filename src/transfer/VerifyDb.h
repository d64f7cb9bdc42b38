#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "transfer/BuildStamps.h"
#include "transfer/TableComparison.h"

namespace cv {

class RejectList;
class SourceConnections;

namespace ado {
class Connection;
}

// What verifying one database needs: its sources, the open target connection and the refused rows.
struct VerifyRequest {
    SourceConnections& sources;
    ado::Connection& target;
    std::string providerKind;
    const RejectList& rejects;
    std::size_t differencesShown = 5;
    // The values the build writes after the copy (BuildStamps() for a build's target).
    const std::vector<BuildStamp>& stamps;
    // Hears each table's verdict as soon as it is known (a long verify shows its progress).
    std::function<void(const std::string& key, const TableVerdict&)> tableDone;
};

// Compares every user table of the source database of a grid key with its SQL copy (the table of
// the name the transfer run copies into): Missing when the target has no such table, otherwise
// the verdict of CompareTable with the key's refused rows left out. A table that cannot be read
// differs, and says why. Opens the source as the transfer run does and closes it the same way.
// A key with no source database gives no tables. Raises ComError when the source cannot be opened.
std::vector<TableVerdict> VerifyDatabase(VerifyRequest& request, const std::string& key);

}  // namespace cv
