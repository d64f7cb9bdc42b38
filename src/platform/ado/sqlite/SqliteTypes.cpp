/*
 * Translates declared column types into ADO types and their properties, for Jet's vocabulary and
 * the target's. ColumnFromDeclaredType splits a declaration into word and size, looks the word up
 * with FindTypeWord and fills in the rest from TraitsOf. A word missing from the dialect's table
 * falls back to matching by parts of the word. The tables are constant and shared, so the lookups
 * hand out pointers and references into them that stay valid for the whole run.
 */
#include "platform/ado/sqlite/SqliteTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace cv::ado::sqlite {

namespace {

using namespace cv::ado::type;

// Jet's words, many of them synonyms for one type. COUNTER and AUTOINCREMENT are plain kInteger
// columns that differ from LONG only in the auto-increment flag.
constexpr std::array kJetWords{
    TypeWord{"TEXT", kVarWChar, false, 255},       TypeWord{"VARCHAR", kVarWChar, false, 255},
    TypeWord{"CHAR", kVarWChar, false, 255},       TypeWord{"ALPHANUMERIC", kVarWChar, false, 255},
    TypeWord{"MEMO", kLongVarWChar, false, 0},     TypeWord{"LONGTEXT", kLongVarWChar, false, 0},
    TypeWord{"LONGCHAR", kLongVarWChar, false, 0}, TypeWord{"NOTE", kLongVarWChar, false, 0},
    TypeWord{"BYTE", kUnsignedTinyInt, false, 0},  TypeWord{"TINYINT", kUnsignedTinyInt, false, 0},
    TypeWord{"INTEGER1", kUnsignedTinyInt, false, 0},
    TypeWord{"SHORT", kSmallInt, false, 0},        TypeWord{"SMALLINT", kSmallInt, false, 0},
    TypeWord{"INTEGER2", kSmallInt, false, 0},
    TypeWord{"LONG", kInteger, false, 0},          TypeWord{"INT", kInteger, false, 0},
    TypeWord{"INTEGER", kInteger, false, 0},       TypeWord{"INTEGER4", kInteger, false, 0},
    TypeWord{"COUNTER", kInteger, true, 0},        TypeWord{"AUTOINCREMENT", kInteger, true, 0},
    TypeWord{"SINGLE", kSingle, false, 0},         TypeWord{"REAL", kSingle, false, 0},
    TypeWord{"FLOAT4", kSingle, false, 0},
    TypeWord{"DOUBLE", kDouble, false, 0},         TypeWord{"FLOAT", kDouble, false, 0},
    TypeWord{"FLOAT8", kDouble, false, 0},         TypeWord{"NUMBER", kDouble, false, 0},
    TypeWord{"CURRENCY", kCurrency, false, 0},     TypeWord{"MONEY", kCurrency, false, 0},
    TypeWord{"DATETIME", kDate, false, 0},         TypeWord{"DATE", kDate, false, 0},
    TypeWord{"TIME", kDate, false, 0},
    TypeWord{"YESNO", kBoolean, false, 0},         TypeWord{"BIT", kBoolean, false, 0},
    TypeWord{"LOGICAL", kBoolean, false, 0},       TypeWord{"BOOLEAN", kBoolean, false, 0},
    TypeWord{"LONGBINARY", kLongVarBinary, false, 0}, TypeWord{"OLEOBJECT", kLongVarBinary, false, 0},
    TypeWord{"IMAGE", kLongVarBinary, false, 0},
    TypeWord{"GUID", kGuid, false, 0},
    TypeWord{"DECIMAL", kNumeric, false, 0},       TypeWord{"NUMERIC", kNumeric, false, 0},
};

// The target needs its own table because the same word can mean another type: TEXT is kVarWChar
// under Jet but kLongVarChar here, and DATETIME is kDate there but kDBTimeStamp here.
constexpr std::array kTargetWords{
    TypeWord{"VARCHAR", kVarChar, false, 1},        TypeWord{"NVARCHAR", kVarWChar, false, 1},
    TypeWord{"CHAR", kChar, false, 1},              TypeWord{"NCHAR", kWChar, false, 1},
    TypeWord{"TEXT", kLongVarChar, false, 0},       TypeWord{"NTEXT", kLongVarWChar, false, 0},
    TypeWord{"INT", kInteger, false, 0},            TypeWord{"INTEGER", kInteger, false, 0},
    TypeWord{"SMALLINT", kSmallInt, false, 0},      TypeWord{"TINYINT", kUnsignedTinyInt, false, 0},
    TypeWord{"BIGINT", kBigInt, false, 0},          TypeWord{"BIT", kBoolean, false, 0},
    TypeWord{"FLOAT", kDouble, false, 0},           TypeWord{"REAL", kSingle, false, 0},
    TypeWord{"MONEY", kCurrency, false, 0},         TypeWord{"SMALLMONEY", kCurrency, false, 0},
    TypeWord{"DATETIME", kDBTimeStamp, false, 0},   TypeWord{"SMALLDATETIME", kDBTimeStamp, false, 0},
    TypeWord{"DATETIME2", kDBTimeStamp, false, 0},  TypeWord{"DATE", kDBDate, false, 0},
    TypeWord{"DECIMAL", kNumeric, false, 0},        TypeWord{"NUMERIC", kNumeric, false, 0},
    TypeWord{"UNIQUEIDENTIFIER", kGuid, false, 0},  TypeWord{"IMAGE", kLongVarBinary, false, 0},
    TypeWord{"VARBINARY", kVarBinary, false, 1},    TypeWord{"BINARY", kBinary, false, 1},
};

// Fixed length and fixed size are separate facts: kChar, kWChar and kBinary are fixed but have
// size 0, so their length comes from the declaration. As a declared type, "CURRENCY BLOB" has BLOB
// affinity in SQLite, which leaves values as they are; REAL affinity would turn the exact decimal
// text of a large amount into a double and lose digits.
constexpr std::array kTraits{
    TypeTraits{kSmallInt, "INT", 2, 5, true},        TypeTraits{kInteger, "INT", 4, 10, true},
    TypeTraits{kUnsignedTinyInt, "INT", 1, 3, true}, TypeTraits{kBigInt, "INT", 8, 19, true},
    TypeTraits{kSingle, "REAL", 4, 7, true},         TypeTraits{kDouble, "REAL", 8, 15, true},
    TypeTraits{kCurrency, "CURRENCY BLOB", 8, 19, true},      TypeTraits{kDate, "REAL", 8, 0, true},
    TypeTraits{kDBDate, "REAL", 8, 0, true},         TypeTraits{kDBTime, "REAL", 8, 0, true},
    TypeTraits{kDBTimeStamp, "REAL", 8, 23, true},   TypeTraits{kBoolean, "INT", 2, 0, true},
    TypeTraits{kGuid, "TEXT", 16, 0, true},          TypeTraits{kNumeric, "REAL", 16, 18, true},
    TypeTraits{kChar, "TEXT", 0, 0, true},           TypeTraits{kWChar, "TEXT", 0, 0, true},
    TypeTraits{kVarChar, "TEXT", 0, 0, false},       TypeTraits{kVarWChar, "TEXT", 0, 0, false},
    TypeTraits{kLongVarChar, "TEXT", 0, 0, false},   TypeTraits{kLongVarWChar, "TEXT", 0, 0, false},
    TypeTraits{kBinary, "BLOB", 0, 0, true},         TypeTraits{kVarBinary, "BLOB", 0, 0, false},
    TypeTraits{kLongVarBinary, "BLOB", 0, 0, false},
};

// The sizes are compared first because std::equal takes its length from a alone and would read
// past a shorter b. The casts are needed since toupper is undefined for negative char values.
bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Ignores case and matches whole words only; gives nullptr for an unknown word. Any dialect other
// than Jet uses the target's table.
const TypeWord* FindTypeWord(std::string_view word, Dialect dialect) {
    // A generic lambda, because the two arrays differ in length and so in type.
    auto find = [&](const auto& table) -> const TypeWord* {
        for (const auto& entry : table)
            if (SameWord(entry.word, word)) return &entry;
        return nullptr;
    };
    return dialect == Dialect::Jet ? find(kJetWords) : find(kTargetWords);
}

const TypeTraits& TraitsOf(int adoType) {
    for (const auto& traits : kTraits)
        if (traits.adoType == adoType) return traits;
    // Static, so that the returned reference outlives the call. An unlisted type is treated as
    // text of variable length, and adoType 0 shows that nothing matched.
    static constexpr TypeTraits kUnknown{0, "TEXT", 0, 0, false};
    return kUnknown;
}

ColumnInfo ColumnFromDeclaredType(std::string_view name, std::string_view declared, bool notNull, Dialect dialect) {
    ColumnInfo info;
    info.name = std::string(name);
    std::string word;
    size_t i = 0;
    // The word ends at the first character that is no letter, digit or underscore: "varchar(50)"
    // gives "varchar", and "DOUBLE PRECISION" gives "DOUBLE". An empty declaration gives an empty
    // word and ends in the long text fallback.
    while (i < declared.size() && (std::isalnum(static_cast<unsigned char>(declared[i])) || declared[i] == '_'))
        word += declared[i++];
    int32_t size = 0;
    // atoi stops at the first character that is no digit, so "(18,2)" gives 18, and a word in the
    // brackets gives 0.
    if (auto open = declared.find('('); open != std::string_view::npos)
        size = std::atoi(std::string(declared.substr(open + 1)).c_str());
    const TypeWord* found = FindTypeWord(word, dialect);
    if (!found) {
        // SQLite's own affinity words, for tables that were not made through our DDL.
        std::string upper;
        for (char c : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The order decides when several parts occur, and INT comes first as in SQLite's own
        // affinity rules. Under Jet, BIGINT is not in the table and becomes kInteger here, while
        // NVARCHAR(40) matches no part and becomes kVarWChar because it has a size.
        if (upper.find("INT") != std::string::npos) info.type = type::kInteger;
        else if (upper.find("REAL") != std::string::npos || upper.find("FLOA") != std::string::npos ||
                 upper.find("DOUB") != std::string::npos)
            info.type = type::kDouble;
        else if (upper.find("BLOB") != std::string::npos) info.type = type::kLongVarBinary;
        else info.type = size > 0 ? type::kVarWChar : type::kLongVarWChar;
    } else {
        info.type = found->adoType;
        info.autoIncrement = found->autoIncrement;
    }
    const TypeTraits& traits = TraitsOf(info.type);
    // A type's own size wins over a declared one: INTEGER is 4 whatever its brackets say. Long
    // text reports 0 even with a declared size, and other types take the declaration's, so
    // VARCHAR(50) gives 50.
    info.definedSize = traits.fixedSize != 0 ? traits.fixedSize : (IsLongTextType(info.type) ? 0 : size);
    info.precision = traits.precision;
    info.nullable = !notNull;
    // The flags are independent bits; a nullable INTEGER column carries both.
    info.attributes = (traits.fixed ? kColFixed : 0) | (info.nullable ? kColNullable : 0);
    return info;
}

}  // namespace cv::ado::sqlite
