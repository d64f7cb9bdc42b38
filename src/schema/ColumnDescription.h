#pragma once

#include <cstdint>
#include <string>

namespace cv {

// The structure of one source column as the schema builder needs it to create the SQL Server table.
struct ColumnDescription {
    std::string Name;      // as the catalogue gives it
    std::string TypeCode;  // the ADO data type number in decimal, e.g. "202"
    // The defined size (for text, the maximum length in characters), held in full: a size above
    // 32767 (a long-text column's) is kept as it is, never narrowed or wrapped.
    int32_t Size = 0;
    bool AllowZeroLength = false;  // the column's "Jet OLEDB:Allow Zero Length"; false when absent
    bool Autoincrement = false;    // the column's "Autoincrement"; false when absent
};

}  // namespace cv
