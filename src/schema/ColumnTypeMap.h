#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

class Ui;

// One row of the source-type to SQL Server type map. The text is appended after the column name;
// "{size}" stands for the defined size in decimal.
struct ColumnTypeRule {
    std::string_view typeCode;
    std::string_view text;
    std::string_view identityText;  // used instead of text for an identity column; empty: same as text
};

// The map as data, in the order it is checked.
std::span<const ColumnTypeRule> ColumnTypeRules();

// The type text for a column, or nullopt for a type code the map does not hold.
std::optional<std::string> ColumnTypeText(std::string_view typeCode, int32_t size, bool identity);

// A column as it will be created: the source description after the per-table overrides.
struct CreateColumn {
    std::string name;
    std::string typeCode;  // the ADO data type number in decimal, "202"
    int32_t size = 0;
    bool nullable = false;
    bool identity = false;
};

// The per-table overrides of the flags read from the source catalogue (names compared exactly):
// the history tables' ID is an identity Int and their SHORTDWGNO nullable; four NEWMAIN columns are
// nullable. sqlTable is the SQL Server name of the table.
CreateColumn ApplyColumnOverrides(std::string_view sqlTable, CreateColumn column);

// Writes a table or column name into SQL: "[name]", in a form that keeps a name holding "]" one
// identifier. Connection::QuoteIdentifier gives the engine's own form.
using QuoteName = std::function<std::string(std::string_view)>;

// "[name]" with "]" doubled, as T-SQL reads it.
std::string BracketName(std::string_view name);

// "CREATE TABLE [name] ([A] VARCHAR(50) NULL,[B] Int NOT NULL)". A column whose type code the map
// does not hold gets no type text; the box "Type <code> encountered" is shown for it first (the
// server then refuses the statement).
std::string CreateTableSql(std::string_view sqlTable, const std::vector<CreateColumn>& columns, Ui& ui,
                           const QuoteName& quote = BracketName);

}  // namespace cv
