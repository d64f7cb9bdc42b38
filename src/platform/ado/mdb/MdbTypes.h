#pragma once

#include "platform/ado/ColumnInfo.h"
#include "platform/ado/mdb/MdbHandle.h"

namespace cv::ado::mdb {

// What one libmdb column type becomes in the layer. The table is in MdbTypes.cpp.
struct MdbTypeRow {
    int mdbType;     // MDB_TEXT, MDB_LONGINT, ...
    int adoType;     // ADO DataTypeEnum
    int fixedSize;   // DefinedSize of a fixed-size type; 0 when the column's own size counts
    int precision;   // Precision ADOX reports for the type
    bool fixed;      // adColFixed
};

// The row for a libmdb column type; nullptr for a type this engine does not read.
const MdbTypeRow* FindMdbType(int mdbType);

// A catalogue column as the layer describes it: ADO type (130 with adColFixed for fixed-length
// text), DefinedSize in characters for text, "Nullable" False for a Required column,
// "Jet OLEDB:Allow Zero Length" from its AllowZeroLength property (False when the file does not
// carry it), "Autoincrement" on AutoNumber Long and GUID columns only. jet3 tells that text sizes
// are in bytes of a single-byte code page rather than in two-byte units.
ColumnInfo DescribeColumn(const MdbColumn& column, bool jet3);

}  // namespace cv::ado::mdb
