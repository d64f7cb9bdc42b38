#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "platform/ado/ColumnInfo.h"
#include "platform/ado/odbc/OdbcHandle.h"
#include "platform/variant/Variant.h"

namespace cv::ado::odbc {

// Reads one column of the current row as the Variant of its ADO type (Null for SQL NULL); long
// texts and binaries are read in pieces of any length.
Variant ReadValue(const StatementHandle& stmt, SQLUSMALLINT column, int adoType);

// A parameter value with the buffers the driver reads at execution; it must stay in place (and
// unmoved) from binding until the statement has run.
struct ParameterBuffer {
    std::string text;
    Bytes bytes;
    SQL_TIMESTAMP_STRUCT timestamp{};
    SQLINTEGER integer = 0;
    SQLBIGINT bigint = 0;
    double real8 = 0;
    float real4 = 0;
    unsigned char bit = 0;
    SQLLEN indicator = 0;
};

// How a parameter of a statement is bound. The driver reads the value from the bound places at
// each execution, so a statement run again with values of the same kinds in the same buffers
// needs no new binding: only the buffers' contents change.
struct ParameterBinding {
    SQLSMALLINT cType = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    SQLLEN* indicator = nullptr;
    bool operator==(const ParameterBinding&) const = default;
};

// Puts a value (already converted to the column's type; Null for SQL NULL) into the buffer as
// parameter `number` for a column of `column`'s type, and binds it unless `bound` already says the
// parameter is bound that way; `bound` is then updated.
void BindValue(const StatementHandle& stmt, SQLUSMALLINT number, const ColumnInfo& column, const Variant& value,
               ParameterBuffer& buffer, ParameterBinding& bound);

// Date serials and ODBC timestamps, to the millisecond.
SQL_TIMESTAMP_STRUCT TimestampFromSerial(double serial);
double SerialFromTimestamp(const SQL_TIMESTAMP_STRUCT& ts);

}  // namespace cv::ado::odbc
