#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant/Variant.h"

namespace cv::ado::mdb {

// A column named in a query: "name", "[name]", or "table.name" with the table's name as qualifier.
struct ColumnRef {
    std::string qualifier;  // empty when the name stands alone
    std::string name;
};

// One side of a comparison: a column of the row, or a literal ('text', "text", a number, #date#,
// True, False, Null).
struct Operand {
    std::optional<ColumnRef> column;
    Variant literal;  // used when column is empty; Null for the Null literal
};

enum class Comparison { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

// A WHERE condition as parsed, before its names are matched to the table's columns.
struct Condition {
    enum class Kind {
        Compare,  // left comparison right
        Like,     // left [NOT] LIKE right
        IsNull,   // left IS [NOT] NULL
        Truth,    // left alone: true when it is a non-zero number
        Not,      // NOT operands[0]
        And,      // operands[0] AND operands[1]
        Or,       // operands[0] OR operands[1]
    };
    Kind kind = Kind::Compare;
    Comparison comparison = Comparison::Equal;
    bool negated = false;  // NOT LIKE, IS NOT NULL
    Operand left;
    Operand right;
    std::vector<Condition> operands;
};

struct SelectItem {
    ColumnRef column;
    std::string alias;  // empty when the result column keeps the column's name
};

// The read queries this engine answers: every column, a list of columns, or COUNT(*) of one table,
// with an optional WHERE.
struct ReadQuery {
    enum class Shape { AllColumns, ColumnList, CountRows };
    Shape shape = Shape::AllColumns;
    std::string table;
    std::vector<SelectItem> columns;    // ColumnList only
    std::string countName = "Expr1000";  // CountRows only: the name Jet gives an unnamed expression
    std::optional<Condition> where;
};

// Parses "SELECT * | col [AS name], ... | COUNT(*) [AS name] FROM table [WHERE condition] [;]",
// keywords in any letter case. Gives nullopt for any other text: joins, ORDER BY, GROUP BY,
// functions, subqueries, writes, and text that is not well formed.
std::optional<ReadQuery> ParseReadQuery(std::string_view sql);

}  // namespace cv::ado::mdb
