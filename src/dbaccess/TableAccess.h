#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbaccess/DataAccessContext.h"

namespace cv {

namespace ado {
class Connection;
}

// What OpenDBTable hands back: the connection to run SQL on and its State before the call.
struct OpenedTable {
    // nullptr when the tag names no entry or opening failed.
    ado::Connection* connection = nullptr;
    int16_t previousState = 0;

    // The connection; raises 91 when there is none, so the caller's own handler meets the failure
    // at its next statement, as the calling pattern expects.
    ado::Connection& Connection() const;
};

// Gives the open connection on which SQL for a table of the database named by a tag or key is to
// be run, opening it when it is closed. In server mode that is the data-set server connection for
// every tag, and tableName becomes the table's SQL Server name. Outside server mode an unknown tag
// (the desktop ones included) gives no connection and no message. A failure is logged under
// "OpenDBTable" and shown in a critical box; the result then has no connection.
// Calling pattern: run the SQL, then CloseDBTable(tag) when previousState is 0.
OpenedTable OpenDBTable(DataAccessContext& context, std::string& tableName, std::string_view tag);

// Closes the entry that OpenDBTable opened for the same tag or key; nothing in server mode, and
// nothing for the entries that stay open for the whole run. Failures pass to the caller.
void CloseDBTable(DataAccessContext& context, std::string_view tag);

// True when the database's catalogue holds the table (names compared without regard to case; in
// server mode under its SQL Server name). With create, a missing table is appended with no columns
// (the result stays false). Handles its own failures: they are logged, except that a not-populated
// Nimbo server database asks whether to continue and ends the program on No.
bool DoesTableExist(DataAccessContext& context, std::string_view tag, std::string_view tableName, bool create);

}  // namespace cv
