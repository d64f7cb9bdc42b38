#pragma once

#include <string_view>

#include "transfer/BuildTarget.h"

namespace cv {

namespace ado {
class Connection;
}

// Copies the rows of every user table of the source database named by key (a database key or a
// data source tag) into the SQL Server tables of the same SQL Server names, through a new
// connection in the window's slot opened with the login script. Handles every error itself with a
// "TransferDb:" box and a failure history row, and always returns: false when the target itself
// failed once the transfer had reached it (a lost connection, a full disk), so that a run can end
// there instead of meeting the same fault again with a box of its own.
bool TransferDb(RunContext& run, std::string_view key);

// True when the connection's catalogue holds a table of that name, compared without regard to case.
bool DoesSQLTableExist(ado::Connection& connection, std::string_view tableName);

}  // namespace cv
