#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ado/DataTypes.h"

namespace cv::ado {

// Everything the layer knows about a column, whether of a catalogue table or of a result set.
// A property that the engine does not carry is left unset (the catalogue then leaves it out of the
// column's Properties; "Jet OLEDB:Allow Zero Length" exists on Jet-style columns only).
struct ColumnInfo {
    std::string name;
    int type = type::kVarWChar;  // ADO DataTypeEnum
    int32_t definedSize = 0;     // characters for text, bytes for fixed types, 0 when unsized
    int32_t attributes = kColNullable;
    int precision = 0;
    int numericScale = 0;
    bool nullable = true;
    bool autoIncrement = false;
    std::optional<bool> allowZeroLength;
    // The table and column a result column reads, when it reads one directly; AddNew/Update write
    // through these.
    std::string baseTable;
    std::string baseColumn;
};

struct TableInfo {
    std::string name;
    std::string type;  // "TABLE", "SYSTEM TABLE", "ACCESS TABLE", "VIEW", ...
};

}  // namespace cv::ado
