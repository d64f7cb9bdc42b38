/*
 * Translates column types between the names and codes an ODBC driver reports, ADO type numbers,
 * and the words of SQL Server's CREATE TABLE. On the way in, DescribeColumn asks AdoTypeFor for
 * the ADO number, then fills in size, precision and attributes with the help of the row TraitsOf
 * finds. On the way out, DdlTypeText turns such a ColumnInfo back into type text. The lookups scan
 * constant tables, so no state changes here and a reference from TraitsOf stays valid.
 */
#include "platform/ado/odbc/OdbcTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace cv::ado::odbc {

namespace {

namespace t = cv::ado::type;

// A fixedSize of 0 makes DescribeColumn take the size from the column itself. The kVarWChar row
// must stay: TraitsOf falls back to it by calling itself, and without the row an unknown number
// would recurse without end.
constexpr std::array kTraits{
    TypeTraits{t::kSmallInt, SQL_SMALLINT, 2, 5, "smallint"},
    TypeTraits{t::kInteger, SQL_INTEGER, 4, 10, "int"},
    TypeTraits{t::kSingle, SQL_REAL, 4, 7, "real"},
    TypeTraits{t::kDouble, SQL_DOUBLE, 8, 15, "float"},
    TypeTraits{t::kCurrency, SQL_DECIMAL, 8, 19, "money"},
    TypeTraits{t::kDate, SQL_TYPE_TIMESTAMP, 8, 23, "datetime"},
    TypeTraits{t::kBoolean, SQL_BIT, 2, 1, "bit"},
    TypeTraits{t::kDecimal, SQL_DECIMAL, 19, 18, "decimal"},
    TypeTraits{t::kUnsignedTinyInt, SQL_TINYINT, 1, 3, "tinyint"},
    TypeTraits{t::kBigInt, SQL_BIGINT, 8, 19, "bigint"},
    TypeTraits{t::kGuid, SQL_GUID, 16, 0, "uniqueidentifier"},
    TypeTraits{t::kBinary, SQL_BINARY, 0, 0, "binary"},
    TypeTraits{t::kChar, SQL_CHAR, 0, 0, "char"},
    TypeTraits{t::kWChar, SQL_WCHAR, 0, 0, "nchar"},
    TypeTraits{t::kNumeric, SQL_NUMERIC, 19, 18, "numeric"},
    TypeTraits{t::kDBDate, SQL_TYPE_DATE, 6, 10, "date"},
    TypeTraits{t::kDBTime, SQL_TYPE_TIME, 6, 8, "time"},
    TypeTraits{t::kDBTimeStamp, SQL_TYPE_TIMESTAMP, 16, 23, "datetime"},
    TypeTraits{t::kVarChar, SQL_VARCHAR, 0, 0, "varchar"},
    TypeTraits{t::kLongVarChar, SQL_LONGVARCHAR, 0, 0, "text"},
    TypeTraits{t::kVarWChar, SQL_WVARCHAR, 0, 0, "nvarchar"},
    TypeTraits{t::kLongVarWChar, SQL_WLONGVARCHAR, 0, 0, "ntext"},
    TypeTraits{t::kVarBinary, SQL_VARBINARY, 0, 0, "varbinary"},
    TypeTraits{t::kLongVarBinary, SQL_LONGVARBINARY, 0, 0, "image"},
};

// SQL Server's type names and the numbers its OLE DB provider reported for them.
struct NamedType {
    std::string_view name;
    int adoType;
};
// Names must be in lower case and bare, because BaseTypeName brings the driver's text to that form
// before the comparison. Several names share a number, so the trip is one way: a smallmoney column
// is created again as money, and decimal comes back as numeric.
constexpr std::array kNamedTypes{
    NamedType{"varchar", t::kVarChar},        NamedType{"char", t::kChar},
    NamedType{"text", t::kLongVarChar},       NamedType{"nvarchar", t::kVarWChar},
    NamedType{"nchar", t::kWChar},            NamedType{"ntext", t::kLongVarWChar},
    NamedType{"int", t::kInteger},            NamedType{"smallint", t::kSmallInt},
    NamedType{"tinyint", t::kUnsignedTinyInt}, NamedType{"bigint", t::kBigInt},
    NamedType{"bit", t::kBoolean},            NamedType{"float", t::kDouble},
    NamedType{"real", t::kSingle},            NamedType{"money", t::kCurrency},
    NamedType{"smallmoney", t::kCurrency},    NamedType{"datetime", t::kDBTimeStamp},
    NamedType{"smalldatetime", t::kDBTimeStamp}, NamedType{"decimal", t::kNumeric},
    NamedType{"numeric", t::kNumeric},        NamedType{"uniqueidentifier", t::kGuid},
    NamedType{"image", t::kLongVarBinary},    NamedType{"varbinary", t::kVarBinary},
    NamedType{"binary", t::kBinary},
};

// ODBC type codes, for drivers whose type names are not SQL Server's.
struct CodedType {
    SQLSMALLINT sqlType;
    int adoType;
};
// SQL_DATE, SQL_TIME and SQL_TIMESTAMP are the ODBC 2 codes, listed beside their ODBC 3 forms so
// that a driver using either gets the same ADO type.
constexpr std::array kCodedTypes{
    CodedType{SQL_CHAR, t::kChar},           CodedType{SQL_VARCHAR, t::kVarChar},
    CodedType{SQL_LONGVARCHAR, t::kLongVarChar}, CodedType{SQL_WCHAR, t::kWChar},
    CodedType{SQL_WVARCHAR, t::kVarWChar},   CodedType{SQL_WLONGVARCHAR, t::kLongVarWChar},
    CodedType{SQL_SMALLINT, t::kSmallInt},   CodedType{SQL_INTEGER, t::kInteger},
    CodedType{SQL_TINYINT, t::kUnsignedTinyInt}, CodedType{SQL_BIGINT, t::kBigInt},
    CodedType{SQL_BIT, t::kBoolean},         CodedType{SQL_REAL, t::kSingle},
    CodedType{SQL_FLOAT, t::kDouble},        CodedType{SQL_DOUBLE, t::kDouble},
    CodedType{SQL_DECIMAL, t::kNumeric},     CodedType{SQL_NUMERIC, t::kNumeric},
    CodedType{SQL_TYPE_DATE, t::kDBDate},    CodedType{SQL_DATE, t::kDBDate},
    CodedType{SQL_TYPE_TIME, t::kDBTime},    CodedType{SQL_TIME, t::kDBTime},
    CodedType{SQL_TYPE_TIMESTAMP, t::kDBTimeStamp}, CodedType{SQL_TIMESTAMP, t::kDBTimeStamp},
    CodedType{SQL_GUID, t::kGuid},           CodedType{SQL_BINARY, t::kBinary},
    CodedType{SQL_VARBINARY, t::kVarBinary}, CodedType{SQL_LONGVARBINARY, t::kLongVarBinary},
};

// Beyond these, a sized column is a "max" column and reported as the long type.
constexpr int64_t kMaxSizedChars = 8000;
constexpr int32_t kLongSize = std::numeric_limits<int32_t>::max();

// Cuts at the bracket, then at the identity suffix, then trims spaces: "decimal(10,2) identity"
// ends as "decimal" and "INT IDENTITY" as "int".
std::string BaseTypeName(std::string_view typeName) {
    std::string name;
    for (char c : typeName) {
        if (c == '(') break;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (auto at = name.find(" identity"); at != std::string::npos) name.erase(at);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// Other types come back unchanged, which lets AdoTypeFor call this even for an int whose reported
// size is 0.
int LongFormOf(int adoType) {
    switch (adoType) {
    case t::kVarChar: return t::kLongVarChar;
    case t::kVarWChar: return t::kLongVarWChar;
    case t::kVarBinary: return t::kLongVarBinary;
    default: return adoType;
    }
}

}  // namespace

const TypeTraits& TraitsOf(int adoType) {
    for (const TypeTraits& traits : kTraits)
        if (traits.adoType == adoType) return traits;
    return TraitsOf(t::kVarWChar);
}

bool IsIdentityTypeName(std::string_view typeName) {
    std::string lower(typeName);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("identity") != std::string::npos;
}

int AdoTypeFor(std::string_view typeName, SQLSMALLINT sqlType, int64_t columnSize) {
    int adoType = 0;
    std::string base = BaseTypeName(typeName);
    for (const NamedType& named : kNamedTypes)
        if (named.name == base) adoType = named.adoType;
    // Zero means that no name matched. The code table may not know the type either, so nvarchar is
    // set first and stays if the loop finds nothing.
    if (adoType == 0) {
        adoType = t::kVarWChar;
        for (const CodedType& coded : kCodedTypes)
            if (coded.sqlType == sqlType) adoType = coded.adoType;
    }
    // Applies whether the name or the code decided. A varchar of size 50 stays kVarChar, while an
    // nvarchar of size 0 becomes kLongVarWChar, and so does a wholly unknown type of size 0.
    if (columnSize <= 0 || columnSize > kMaxSizedChars) adoType = LongFormOf(adoType);
    return adoType;
}

ColumnInfo DescribeColumn(std::string name, std::string_view typeName, SQLSMALLINT sqlType, int64_t columnSize,
                          int decimalDigits, bool nullable) {
    ColumnInfo column;
    column.name = std::move(name);
    column.type = AdoTypeFor(typeName, sqlType, columnSize);
    const TypeTraits& traits = TraitsOf(column.type);
    // Long types are tested first because their fixedSize is 0 too; in the last branch they would
    // take the driver's size, which is 0 for some "max" columns.
    if (IsLongTextType(column.type) || column.type == t::kLongVarBinary) {
        column.definedSize = kLongSize;
    } else if (traits.fixedSize > 0) {
        column.definedSize = traits.fixedSize;
    } else {
        // The clamp keeps the cast within 32 bits and turns a negative size into 0.
        column.definedSize = static_cast<int32_t>(std::clamp<int64_t>(columnSize, 0, kLongSize));
    }
    column.precision = traits.precision;
    if (column.type == t::kNumeric || column.type == t::kDecimal) {
        // For these types the driver's column size is the number of digits, so it replaces the
        // table's 18. A numeric(10,2) gets precision 10 and scale 2, while definedSize stays 19.
        column.precision = static_cast<int>(columnSize);
        column.numericScale = decimalDigits;
    }
    column.nullable = nullable;
    column.autoIncrement = IsIdentityTypeName(typeName);
    // kChar, kWChar and kBinary are named one by one because the table gives them fixedSize 0:
    // their length belongs to the column, yet its values share it.
    column.attributes = (traits.fixedSize > 0 || column.type == t::kChar || column.type == t::kWChar ||
                                 column.type == t::kBinary
                             ? kColFixed
                             : 0) |
                        (nullable ? kColNullable : 0);
    return column;
}

std::string DdlTypeText(const ColumnInfo& column) {
    const TypeTraits& traits = TraitsOf(column.type);
    std::string text(traits.ddlWord);
    switch (column.type) {
    case t::kChar:
    case t::kWChar:
    case t::kVarChar:
    case t::kVarWChar:
    case t::kBinary:
    case t::kVarBinary: {
        // SQL Server counts nvarchar lengths in two-byte units, so the wide types reach the limit
        // at 4000. A kVarWChar of size 50 gives "nvarchar(50)", 4001 gives "nvarchar(max)", and 0
        // is written as 1 because a declared length of 0 is not allowed.
        int32_t limit = column.type == t::kWChar || column.type == t::kVarWChar ? 4000 : 8000;
        int32_t size = column.definedSize > 0 ? column.definedSize : 1;
        text += size > limit ? std::string("(max)") : "(" + std::to_string(size) + ")";
        break;
    }
    case t::kDecimal:
    case t::kNumeric:
        // A precision that was never filled in becomes 18, so kNumeric with precision 0 and scale
        // 2 gives "numeric(18,2)".
        text += "(" + std::to_string(column.precision > 0 ? column.precision : 18) + "," +
                std::to_string(column.numericScale) + ")";
        break;
    default:
        break;
    }
    // Must follow the size or precision, as in "numeric(18,0) IDENTITY(1,1)". Seed and step are 1
    // whatever the source column used.
    if (column.autoIncrement) text += " IDENTITY(1,1)";
    return text;
}

}  // namespace cv::ado::odbc
