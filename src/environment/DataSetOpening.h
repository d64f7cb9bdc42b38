#pragma once

#include "environment/Program.h"
#include "platform/ado/Connection.h"

#include <string>

namespace cv {

// The working copy of a read-only desktop database.
inline constexpr const char* kLocalDesktopCopy = "C:\\CvTemp\\Desk2000.mdb";

// Makes the data set's databases usable: reads the provider file, checks the databases, opens the
// desktop and main databases (or, in server mode, the data-set server connection) and prepares the
// registry's other connections. When the main database is missing it falls back to the local data
// set, rewrites the configuration and asks for a restart. Returns only when everything is ready;
// every failure shows one box and ends the program (exit status 3).
void OpenDataSet(Program& program);

// The detail text of the connection failure boxes: the error, a hint for a missing provider and
// the provider errors of the connection, one a line.
std::string ConnectionFailureDetail(const ComError& error, const ado::Connection* connection);

}  // namespace cv
