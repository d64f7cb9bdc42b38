#pragma once

#include <optional>
#include <string>
#include <vector>

#include "transfer/BuildTarget.h"

namespace cv {

// One user table of a source database, as the build would create and copy it.
struct KeyedSourceTable {
    std::string key;    // the grid's database key ("TALDB", "PARTSDB", ...)
    std::string table;  // the name as the source catalogue gives it
};

// Two source tables that the naming rules send into one SQL table.
struct SqlNameClash {
    KeyedSourceTable first;
    KeyedSourceTable second;
    std::string sqlName;  // as the first of the two gets it
};

// The first pair of tables whose SQL names are equal once letter case is ignored (the server
// compares names that way), in the order given; nullopt when every table has a name of its own.
std::optional<SqlNameClash> FindSqlNameClash(const std::vector<KeyedSourceTable>& tables,
                                              const std::string& providerKind);

// The user tables of the source databases of the given keys, in key order and catalogue order.
// A database whose source cannot be opened, or that has none (KELMSDB), adds nothing: the build's
// own step for it reports that.
std::vector<KeyedSourceTable> ListSourceTables(SourceConnections& sources, const std::vector<std::string>& keys);

// The box text that stops a build over a clash.
std::string SqlNameClashMessage(const SqlNameClash& clash);

}  // namespace cv
