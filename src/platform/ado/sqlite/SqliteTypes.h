#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ado/ColumnInfo.h"
#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::sqlite {

// A type word of a dialect's DDL and what it makes.
struct TypeWord {
    std::string_view word;
    int adoType;
    bool autoIncrement;   // COUNTER, AUTOINCREMENT
    int32_t defaultSize;  // text size when the DDL gives none (0: unsized)
};

// How a column of an ADO type is kept in a SQLite file and what it reports.
struct TypeTraits {
    int adoType;
    // SQLite declared type: "TEXT", "INT", "REAL", "BLOB"; currency is declared "CURRENCY BLOB",
    // whose affinity keeps a value as given (an exact amount text stays text, see StoreAs).
    std::string_view storage;
    int32_t fixedSize;         // defined size of a fixed-size type; 0 for sized and long types
    int precision;
    bool fixed;                // reports adColFixed
};

// The type word of the dialect (without regard to case); nullptr for an unknown word.
const TypeWord* FindTypeWord(std::string_view word, Dialect dialect);

// The traits of an ADO type; an unknown number is kept as text.
const TypeTraits& TraitsOf(int adoType);

// For tables made outside our DDL: a column description from SQLite's declared type text
// ("VARCHAR(50)", "INTEGER", ...).
ColumnInfo ColumnFromDeclaredType(std::string_view name, std::string_view declared, bool notNull, Dialect dialect);

}  // namespace cv::ado::sqlite
