#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ado/ColumnInfo.h"

namespace cv::ado::odbc {

// How a column of an ADO type is described, bound and created on the ODBC side.
struct TypeTraits {
    int adoType;
    SQLSMALLINT sqlType;        // the ODBC type a parameter of this column is bound as
    int32_t fixedSize;          // DefinedSize of a fixed-size type; 0 for sized and long types
    int precision;
    std::string_view ddlWord;   // the SQL Server type word CREATE TABLE writes
};

// The traits of an ADO type; an unknown number is treated as nvarchar.
const TypeTraits& TraitsOf(int adoType);

// The ADO type of a column as a driver describes it: by its type name first ("money", "ntext",
// "int identity"), else by its ODBC type code. `columnSize` turns a varchar(max)-style column
// (size 0 or beyond the largest sized column) into the long type.
int AdoTypeFor(std::string_view typeName, SQLSMALLINT sqlType, int64_t columnSize);

// True when a driver's type name marks an identity column ("int identity").
bool IsIdentityTypeName(std::string_view typeName);

// A column as a driver describes it, with ADO's DefinedSize, Precision and Attributes.
ColumnInfo DescribeColumn(std::string name, std::string_view typeName, SQLSMALLINT sqlType, int64_t columnSize,
                          int decimalDigits, bool nullable);

// The type text of a column in SQL Server's CREATE TABLE ("nvarchar(50)", "int IDENTITY(1,1)").
std::string DdlTypeText(const ColumnInfo& column);

}  // namespace cv::ado::odbc
