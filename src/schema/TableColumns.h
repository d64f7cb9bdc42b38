#pragma once

#include <vector>

#include "schema/ColumnDescription.h"

namespace cv {

namespace ado {
class Table;
}

// The structure of a source table read from its catalogue: one description per column, in the
// catalogue's column order. Element 0 is the first column. Failures pass to the caller.
std::vector<ColumnDescription> GetTableColumns(ado::Table& table);

}  // namespace cv
