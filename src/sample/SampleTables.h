#pragma once

#include "platform/variant/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cv::sample {

// A column of a sample table: its Jet type word, size for text, and the column rules.
struct SampleColumn {
    std::string name;
    std::string typeWord;      // Jet DDL type word: TEXT, MEMO, COUNTER, SHORT, LONG, DOUBLE, CURRENCY, DATETIME, YESNO
    int32_t size = 0;          // TEXT only
    bool required = false;     // NOT NULL
    bool zeroLength = false;   // "Jet OLEDB:Allow Zero Length"
};

// A sample table and how many rows it gets; fixedRows, when not empty, are its rows (in column
// order, Empty for an autonumber); otherwise rows are made by SampleValue.
struct SampleTable {
    std::string name;
    std::vector<SampleColumn> columns;
    int64_t rows = 0;
    std::vector<std::vector<Variant>> fixedRows;
};

// A sample database: its file name in its folder, its tables and whether it is TALDB.MDB (the one
// protected by the data set password).
struct SampleDatabase {
    std::string fileName;
    std::vector<SampleTable> tables;
    bool protectedByPassword = false;
};

// The paths the sample installation uses, as Windows-style texts on drive C:.
struct SampleLayout {
    static constexpr const char* kLocal = "C:\\Corvana\\Local";
    static constexpr const char* kCentral = "C:\\Corvana\\Central";
    static constexpr const char* kData = "C:\\Corvana\\Central\\data";
    static constexpr const char* kLocalData = "C:\\Corvana\\LocalData";
    static constexpr const char* kTemp = "C:\\Corvana\\TEMP";
};

// The data set's databases (in the data folder) with scaledRows rows in NEWMAIN and HISTORY of
// the main database, and the desktop database (in the local folder).
std::vector<SampleDatabase> DataSetDatabases(int64_t scaledRows);
SampleDatabase DesktopDatabase();

// The value of a generated row: a pure function of table, column and row number, so the same
// request always gives the same content. Empty for an autonumber column.
Variant SampleValue(const SampleTable& table, const SampleColumn& column, int64_t row);

// A text of exactly `length` characters (not bytes), for filling a column to its defined size.
std::string TextOfLength(const std::string& seed, int32_t length);

// The number of characters (not bytes) of a UTF-8 text.
int32_t CharacterCount(const std::string& text);

// The Jet DDL for the table.
std::string CreateTableSql(const SampleTable& table);

}  // namespace cv::sample
