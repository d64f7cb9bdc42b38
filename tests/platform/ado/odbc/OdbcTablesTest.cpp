// The engine's mapping tables, row by row.
#include <gtest/gtest.h>

#include "platform/ErrorNumbers.h"
#include "platform/ado/odbc/OdbcErrors.h"
#include "platform/ado/odbc/OdbcTypes.h"
#include "platform/ado/odbc/OdbcValues.h"

namespace cv::ado::odbc {
namespace {

// States are matched more finely than by their two-character class: 42S02 gives kNoTable while
// 42S22 and 42000 give kErrorsInCommand, and 22001 gives kDataOverflow while the other class 22
// states here give kCantConvertValue. Link failures, the general HY000, a missing driver (IM002)
// and the warning state 01000 share kFail.
TEST(OdbcErrorTable, SqlStatesMapToTheProviderNumbers) {
    struct Row {
        const char* state;
        int32_t number;
    };
    for (Row row : {Row{"28000", cv::err::kAuthFailed}, Row{"08001", cv::err::kFail}, Row{"08S01", cv::err::kFail},
                    Row{"08004", cv::err::kFail}, Row{"42S02", cv::err::kNoTable},
                    Row{"23000", cv::err::kIntegrityViolation}, Row{"23505", cv::err::kIntegrityViolation},
                    Row{"22001", cv::err::kDataOverflow},
                    Row{"22003", cv::err::kCantConvertValue}, Row{"22007", cv::err::kCantConvertValue},
                    Row{"22018", cv::err::kCantConvertValue}, Row{"42000", cv::err::kErrorsInCommand},
                    Row{"42S22", cv::err::kErrorsInCommand}, Row{"HY000", cv::err::kFail},
                    Row{"IM002", cv::err::kFail}, Row{"01000", cv::err::kFail}})
        EXPECT_EQ(NumberForSqlState(row.state), row.number) << row.state;
}

// States of a failed server or link stop a copy; states of a refused statement do not.
TEST(OdbcErrorTable, ServerAndLinkFailuresAreTargetFaults) {
    // Besides the link states and the ODBC timeouts HYT00 and HYT01, this takes in states
    // PostgreSQL reports: 57P01 for a server shutting down, 53100 for a full disk, 58030 for an
    // I/O error and 25006 for a read-only transaction.
    for (const char* state : {"08001", "08S01", "08003", "HYT00", "HYT01", "57P01", "53100", "58030", "25006"})
        EXPECT_TRUE(IsTargetFaultState(state)) << state;
    // HY000 and HY010 say nothing certain about the server, so they must not stop a copy. A
    // refused login, 28000, is not counted as a target fault either, although it has an error
    // number of its own above.
    for (const char* state : {"23000", "23505", "22001", "42S02", "42000", "HY000", "HY010", "28000", "01000"})
        EXPECT_FALSE(IsTargetFaultState(state)) << state;
}

TEST(OdbcErrorTable, SecretsAreBlankedInTexts) {
    // Only the password's value is replaced: its key, the closing semicolon and the rest of the
    // connection string stay readable in the message.
    EXPECT_EQ(RedactSecrets("Login failed; DRIVER={FreeTDS};UID=sa;PWD=582916;", "582916"),
              "Login failed; DRIVER={FreeTDS};UID=sa;PWD=****;");
    // Here the value is found through its key, in lower case too. In a braced value }} stands for
    // one brace, so the value runs on past b}} to the single } after c; stopping at the first
    // brace would leave the end of the password in the text.
    EXPECT_EQ(RedactSecrets("bad pwd={a;b}}c} x", ""), "bad pwd=**** x");
    // With no key in front, the known secret is still found by its own text.
    EXPECT_EQ(RedactSecrets("the word was hunter2 again", "hunter2"), "the word was **** again");
    // Too short to blank without mangling ordinary words.
    EXPECT_EQ(RedactSecrets("a table", "a"), "a table");
}

// The driver's type name is weighed together with the ODBC code and the size, because no one of
// them is enough. SQL_DECIMAL gives 6 for money but 131 for decimal, and nvarchar gives 202 at
// size 50 but 203 at size 0, the size of a column without a stated limit.
TEST(OdbcTypeTable, DriverTypesMapToAdoNumbers) {
    struct Row {
        const char* typeName;
        SQLSMALLINT sqlType;
        int64_t size;
        int adoType;
    };
    for (Row row : {Row{"varchar", SQL_VARCHAR, 50, 200}, Row{"char", SQL_CHAR, 5, 129},
                    Row{"text", SQL_LONGVARCHAR, 2147483647, 201}, Row{"nvarchar", SQL_WVARCHAR, 50, 202},
                    Row{"ntext", SQL_WLONGVARCHAR, 1073741823, 203}, Row{"nvarchar", SQL_WVARCHAR, 0, 203},
                    Row{"int", SQL_INTEGER, 10, 3}, Row{"int identity", SQL_INTEGER, 10, 3},
                    Row{"smallint", SQL_SMALLINT, 5, 2}, Row{"tinyint", SQL_TINYINT, 3, 17},
                    Row{"bigint", SQL_BIGINT, 19, 20}, Row{"bit", SQL_BIT, 1, 11}, Row{"float", SQL_FLOAT, 53, 5},
                    Row{"real", SQL_REAL, 24, 4}, Row{"money", SQL_DECIMAL, 19, 6},
                    Row{"smallmoney", SQL_DECIMAL, 10, 6}, Row{"datetime", SQL_TYPE_TIMESTAMP, 23, 135},
                    Row{"smalldatetime", SQL_TYPE_TIMESTAMP, 16, 135}, Row{"decimal", SQL_DECIMAL, 18, 131},
                    Row{"numeric", SQL_NUMERIC, 10, 131}, Row{"uniqueidentifier", SQL_GUID, 36, 72},
                    Row{"image", SQL_LONGVARBINARY, 2147483647, 205}, Row{"varbinary", SQL_VARBINARY, 100, 204},
                    Row{"binary", SQL_BINARY, 16, 128}, Row{"VARCHAR(10)", SQL_VARCHAR, 10, 200},
                    // Names of other drivers fall back to the ODBC type code.
                    Row{"INTEGER", SQL_INTEGER, 10, 3}, Row{"DOUBLE", SQL_DOUBLE, 15, 5},
                    Row{"TIMESTAMP", SQL_TYPE_TIMESTAMP, 23, 135}, Row{"BLOB", SQL_LONGVARBINARY, 65536, 205}})
        EXPECT_EQ(AdoTypeFor(row.typeName, row.sqlType, row.size), row.adoType) << row.typeName << " " << row.size;
    // Both calls differ only in the type name, so the word identity in it is what marks the column
    // as counting by itself.
    EXPECT_TRUE(DescribeColumn("ID", "int identity", SQL_INTEGER, 10, 0, false).autoIncrement);
    EXPECT_FALSE(DescribeColumn("ID", "int", SQL_INTEGER, 10, 0, false).autoIncrement);
}

TEST(OdbcTypeTable, ColumnsAreCreatedInSqlServerWords) {
    // Precision 12 and scale 3 are set on every column, so the rows below also show that types
    // other than numeric leave them out of their text.
    auto column = [](int type, int32_t size, bool autoIncrement = false) {
        ColumnInfo c;
        c.type = type;
        c.definedSize = size;
        c.autoIncrement = autoIncrement;
        c.precision = 12;
        c.numericScale = 3;
        return c;
    };
    struct Row {
        ColumnInfo column;
        const char* text;
    };
    // An nvarchar holds at most 4000 characters by number, so 5000 becomes max, while
    // varchar(8000) is just within its own limit. For numeric the defined size of 19 is ignored
    // and the text comes from precision and scale.
    for (const Row& row : {Row{column(202, 50), "nvarchar(50)"}, Row{column(202, 5000), "nvarchar(max)"},
                           Row{column(203, 0), "ntext"}, Row{column(200, 8000), "varchar(8000)"},
                           Row{column(3, 4, true), "int IDENTITY(1,1)"}, Row{column(6, 8), "money"},
                           Row{column(7, 8), "datetime"}, Row{column(11, 2), "bit"},
                           Row{column(131, 19), "numeric(12,3)"}, Row{column(205, 0), "image"},
                           Row{column(72, 16), "uniqueidentifier"}, Row{column(17, 1), "tinyint"}})
        EXPECT_EQ(DdlTypeText(row.column), row.text);
}

// A serial counts days from 30 December 1899, with the time of day as its fraction. 38048.4375 is
// 2 March 2004, and 0.4375 of 24 hours is 10.5 hours, or 10:30.
TEST(OdbcTimestamps, SerialsRoundTripToTheMillisecond) {
    struct Row {
        double serial;
        int year, month, day, hour, minute, second, ms;
    };
    // Below zero the fraction still counts forward from midnight: -1.25 is one day back, 29
    // December, at 06:00, not 18:00 on the 28th. The last row is 1 January 1753, the earliest date
    // a SQL Server datetime holds.
    for (Row row : {Row{38048.4375, 2004, 3, 2, 10, 30, 0, 0}, Row{2.0, 1900, 1, 1, 0, 0, 0, 0},
                    Row{-1.25, 1899, 12, 29, 6, 0, 0, 0}, Row{0.5 + 1.0 / 86400000 * 123, 1899, 12, 30, 12, 0, 0, 123},
                    Row{-53688.0, 1753, 1, 1, 0, 0, 0, 0}}) {
        SQL_TIMESTAMP_STRUCT ts = TimestampFromSerial(row.serial);
        EXPECT_EQ(ts.year, row.year) << row.serial;
        EXPECT_EQ(ts.month, row.month) << row.serial;
        EXPECT_EQ(ts.day, row.day) << row.serial;
        EXPECT_EQ(ts.hour, row.hour) << row.serial;
        EXPECT_EQ(ts.minute, row.minute) << row.serial;
        EXPECT_EQ(ts.second, row.second) << row.serial;
        // ODBC gives the fraction in nanoseconds, so 123 ms must read 123000000.
        EXPECT_EQ(ts.fraction, static_cast<SQLUINTEGER>(row.ms) * 1000000) << row.serial;
        // The tolerance is in days: 1e-9 is about 0.09 ms, so an error of one whole millisecond,
        // about 1.16e-8, would fail.
        EXPECT_NEAR(SerialFromTimestamp(ts), row.serial, 1e-9) << row.serial;
    }
}

}  // namespace
}  // namespace cv::ado::odbc
