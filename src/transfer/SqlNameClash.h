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
// compares names that way) and of which at least one belongs to a database of touchedKeys (those a
// run creates or fills), in the order given; nullopt when no such pair exists. A database left out
// of the run still counts: its table may already be in the target under that name, and the run
// would drop or fill it. Two tables of databases the run leaves alone are no concern of the run.
std::optional<SqlNameClash> FindSqlNameClash(const std::vector<KeyedSourceTable>& tables,
                                              const std::vector<std::string>& touchedKeys,
                                              const std::string& providerKind);

// The user tables of the source databases of the given keys, in key order and catalogue order,
// read from their catalogues only. A database whose source cannot be opened, or that has none
// (KELMSDB), adds nothing: a run that touches it meets the same failure in its own step, and one
// that does not has no table of its in the target to lose.
std::vector<KeyedSourceTable> ListSourceTables(SourceConnections& sources, const std::vector<std::string>& keys);

// The box text that stops a build over a clash.
std::string SqlNameClashMessage(const SqlNameClash& clash);

}  // namespace cv
