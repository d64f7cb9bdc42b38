#pragma once

#include <string_view>

#include "transfer/BuildTarget.h"

namespace cv {

namespace ado {
class Catalog;
class Connection;
class Tables;
}  // namespace ado

// Creates in the SQL Server database one table for every user table of the source database named
// by key ("TALDB", "ARCHDB", ...): drops a table of the same SQL Server name, then runs CREATE
// TABLE with mapped column types. Writes one history row per table. Errors pass to the caller;
// tables created before a failure stay. A key without a source connection (KELMSDB and any key not
// in the grid) raises an error naming the key.
void VerifySQLDatabase(RunContext& run, std::string_view key, ado::Catalog& buildCatalog,
                       ado::Connection& buildConnection);

// True when the collection holds a table whose name equals name once both are upper-cased.
bool DoesTableExist1(std::string_view name, ado::Tables& tables);

}  // namespace cv
