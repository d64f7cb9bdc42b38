#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ado/ColumnInfo.h"
#include "platform/ado/mdb/MdbQuery.h"
#include "platform/ado/mdb/MdbTextMatch.h"
#include "platform/variant/Variant.h"

namespace cv::ado::mdb {

// The position of a named column among a table's columns, matched without regard to case. A
// qualifier must name the table. An unknown name raises 0x80040E10, as Jet reports a name it
// takes for a parameter; shown is the file as the caller named it.
size_t ResolveColumn(const ColumnRef& ref, const std::vector<ColumnInfo>& columns, const std::string& table,
                     const std::string& shown);

// A WHERE condition bound to a table's columns and evaluated row by row as Jet does: text compares
// without regard to case, numbers (Yes/No and Currency among them) and dates compare by value, and
// a Null makes a comparison unknown; a row is kept only when the whole condition is True.
// Comparisons Jet cannot make (text with a number, anything with a binary column) are refused
// when the filter is made, with 0x80040E07.
class RowFilter {
public:
    RowFilter(const Condition& where, const std::vector<ColumnInfo>& columns, const std::string& table,
              const std::string& shown);

    // row holds the table's values in column order; only the columns of ColumnsRead() need be set.
    bool Keeps(const std::vector<Variant>& row) const;

    // The table columns the condition looks at.
    const std::vector<size_t>& ColumnsRead() const { return columnsRead_; }

private:
    enum class Truth { False, True, Unknown };
    enum class Mode { Text, Number };

    struct BoundOperand {
        std::optional<size_t> column;
        Variant literal;
        const Variant& ValueIn(const std::vector<Variant>& row) const { return column ? row[*column] : literal; }
    };

    struct Node {
        Condition::Kind kind = Condition::Kind::Compare;
        Comparison comparison = Comparison::Equal;
        bool negated = false;
        Mode mode = Mode::Number;
        BoundOperand left;
        BoundOperand right;
        std::optional<std::u32string> foldedRight;  // a text literal on the right, folded once
        std::optional<LikePattern> pattern;         // a LIKE pattern given as a literal
        std::vector<Node> operands;
    };

    enum class ValueClass { Text, Number, Date, Binary, Null };

    Node Bind(const Condition& condition, const std::vector<ColumnInfo>& columns);
    BoundOperand BindOperand(const Operand& operand, const std::vector<ColumnInfo>& columns);
    static ValueClass ClassOf(const BoundOperand& operand, const std::vector<ColumnInfo>& columns);
    Truth Evaluate(const Node& node, const std::vector<Variant>& row) const;
    Truth Compare(const Node& node, const std::vector<Variant>& row) const;
    Truth Like(const Node& node, const std::vector<Variant>& row) const;
    [[noreturn]] void Mismatch() const;

    std::string table_;
    std::string shown_;
    std::vector<size_t> columnsRead_;
    Node root_;
};

}  // namespace cv::ado::mdb
