#include "platform/ado/mdb/MdbTypes.h"

#include <array>
#include <strings.h>

#include "platform/ado/DataTypes.h"

namespace cv::ado::mdb {

namespace {

using namespace cv::ado::type;

constexpr std::array kTypes{
    MdbTypeRow{MDB_BOOL, kBoolean, 2, 0, true},
    MdbTypeRow{MDB_BYTE, kUnsignedTinyInt, 1, 3, true},
    MdbTypeRow{MDB_INT, kSmallInt, 2, 5, true},
    MdbTypeRow{MDB_LONGINT, kInteger, 4, 10, true},
    MdbTypeRow{MDB_MONEY, kCurrency, 8, 19, true},
    MdbTypeRow{MDB_FLOAT, kSingle, 4, 7, true},
    MdbTypeRow{MDB_DOUBLE, kDouble, 8, 15, true},
    MdbTypeRow{MDB_DATETIME, kDate, 8, 0, true},
    MdbTypeRow{MDB_BINARY, kVarBinary, 0, 0, false},
    MdbTypeRow{MDB_TEXT, kVarWChar, 0, 0, false},
    MdbTypeRow{MDB_OLE, kLongVarBinary, 0, 0, false},
    MdbTypeRow{MDB_MEMO, kLongVarWChar, 0, 0, false},
    MdbTypeRow{MDB_REPID, kGuid, 16, 0, true},
    MdbTypeRow{MDB_NUMERIC, kNumeric, 16, 0, true},
    // A multi-valued or attachment column stores a Long key into a hidden table.
    MdbTypeRow{MDB_COMPLEX, kInteger, 4, 10, true},
};

// libmdb gives boolean properties as "yes"/"no"; an absent property gives nullopt.
std::optional<bool> BoolProperty(const MdbColumn& column, const char* name) {
    const char* value = mdb_col_get_prop(&column, name);
    if (!value) return std::nullopt;
    return strcasecmp(value, "yes") == 0 || strcasecmp(value, "true") == 0 || strcmp(value, "1") == 0 ||
           strcmp(value, "-1") == 0;
}

}  // namespace

const MdbTypeRow* FindMdbType(int mdbType) {
    for (const MdbTypeRow& row : kTypes)
        if (row.mdbType == mdbType) return &row;
    return nullptr;
}

ColumnInfo DescribeColumn(const MdbColumn& column, bool jet3) {
    ColumnInfo info;
    info.name = column.name;
    const MdbTypeRow* row = FindMdbType(column.col_type);
    // A type this engine does not know is read as its raw bytes.
    info.type = row ? row->adoType : kLongVarBinary;
    info.precision = row ? row->precision : 0;
    bool fixed = row && row->fixed;
    // A text column declared with a fixed length (CHAR(n)) is padded to its size in every row.
    if (info.type == kVarWChar && column.is_fixed) {
        info.type = kWChar;
        fixed = true;
    }
    if (row && row->fixedSize != 0) info.definedSize = row->fixedSize;
    else if (info.type == kVarWChar || info.type == kWChar) info.definedSize = jet3 ? column.col_size : column.col_size / 2;
    else if (info.type == kVarBinary) info.definedSize = column.col_size;
    if (info.type == kNumeric) {
        // libmdb keeps a Decimal column's precision and scale in each other's fields.
        info.precision = column.col_scale;
        info.numericScale = column.col_prec;
    }
    // libmdb reports the AutoNumber bit of any column; only a Long or a GUID can be one.
    info.autoIncrement = (info.type == kInteger && column.is_long_auto) || (info.type == kGuid && column.is_uuid_auto);
    info.nullable = !BoolProperty(column, "Required").value_or(false);
    // A text column without the property refuses zero-length strings, as the engine treats it.
    if (IsTextType(info.type)) info.allowZeroLength = BoolProperty(column, "AllowZeroLength").value_or(false);
    info.attributes = (fixed ? kColFixed : 0) | (info.nullable ? kColNullable : 0);
    return info;
}

}  // namespace cv::ado::mdb
