/*
 * Binds a parsed WHERE condition to the columns of one table and then tests rows against it in
 * three-valued logic. The constructor resolves each column name to a position and checks the kinds
 * of the operands through Bind, so an unknown column or a mismatch is raised before a row is
 * tested. Keeps then walks the finished tree through Evaluate, Compare and Like, which change
 * nothing in the filter. The positions index straight into the row, so a row must have the column
 * order the filter was built with.
 */
#include "platform/ado/mdb/MdbRowFilter.h"

#include <algorithm>
#include <strings.h>

#include "platform/ComError.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/mdb/MdbErrors.h"
#include "platform/variant/Conversions.h"

namespace cv::ado::mdb {

namespace {

// The sizes must agree first: strncasecmp looks at a.size() bytes only, so "Name" would otherwise
// match "Names".
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string Shown(const ColumnRef& ref) {
    return ref.qualifier.empty() ? "[" + ref.name + "]" : "[" + ref.qualifier + "].[" + ref.name + "]";
}

}  // namespace

size_t ResolveColumn(const ColumnRef& ref, const std::vector<ColumnInfo>& columns, const std::string& table,
                     const std::string& shown) {
    // A qualifier naming another table skips the search and ends in the same error as an unknown
    // column. If two columns share a name, the first one wins.
    if (ref.qualifier.empty() || SameName(ref.qualifier, table)) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (SameName(columns[i].name, ref.name)) return i;
    }
    ThrowMdb(MdbFailure::UnknownColumn, shown, "no column " + Shown(ref) + " in table [" + table + "]");
}

RowFilter::RowFilter(const Condition& where, const std::vector<ColumnInfo>& columns, const std::string& table,
                     const std::string& shown)
    : table_(table), shown_(shown) {
    // Bind fills columnsRead_ as it goes and needs table_ and shown_ for its errors, so it runs
    // after those are set.
    root_ = Bind(where, columns);
    // A column named twice is recorded twice. Positions 4, 1, 4 sort to 1, 4, 4 and end as 1, 4;
    // std::unique drops only neighbouring duplicates, so the sort must come first.
    std::sort(columnsRead_.begin(), columnsRead_.end());
    columnsRead_.erase(std::unique(columnsRead_.begin(), columnsRead_.end()), columnsRead_.end());
}

void RowFilter::Mismatch() const {
    ThrowMdb(MdbFailure::TypeMismatch, shown_, "a condition on table [" + table_ + "] compares values of different kinds");
}

RowFilter::BoundOperand RowFilter::BindOperand(const Operand& operand, const std::vector<ColumnInfo>& columns) {
    BoundOperand bound;
    if (operand.column) {
        bound.column = ResolveColumn(*operand.column, columns, table_, shown_);
        columnsRead_.push_back(*bound.column);
    } else {
        bound.literal = operand.literal;
    }
    return bound;
}

// A GUID column counts as text, so it can be compared with a string literal. A column type not
// picked out here, and a literal that is not Null, String or Date, falls to Number.
RowFilter::ValueClass RowFilter::ClassOf(const BoundOperand& operand, const std::vector<ColumnInfo>& columns) {
    if (operand.column) {
        const int type = columns[*operand.column].type;
        if (IsTextType(type) || type == type::kGuid) return ValueClass::Text;
        if (IsBinaryType(type)) return ValueClass::Binary;
        if (type == type::kDate) return ValueClass::Date;
        return ValueClass::Number;
    }
    switch (operand.literal.type()) {
        case Variant::Type::Null:
            return ValueClass::Null;
        case Variant::Type::String:
            return ValueClass::Text;
        case Variant::Type::Date:
            return ValueClass::Date;
        default:
            return ValueClass::Number;
    }
}

RowFilter::Node RowFilter::Bind(const Condition& condition, const std::vector<ColumnInfo>& columns) {
    Node node;
    node.kind = condition.kind;
    node.comparison = condition.comparison;
    node.negated = condition.negated;
    // Operands are bound depth first, so a Not, And or Or node is complete here and needs no
    // operands of its own.
    for (const Condition& operand : condition.operands) node.operands.push_back(Bind(operand, columns));
    switch (condition.kind) {
        case Condition::Kind::Not:
        case Condition::Kind::And:
        case Condition::Kind::Or:
            return node;
        case Condition::Kind::IsNull:
            node.left = BindOperand(condition.left, columns);
            return node;
        case Condition::Kind::Truth: {
            node.left = BindOperand(condition.left, columns);
            const ValueClass left = ClassOf(node.left, columns);
            if (left == ValueClass::Text || left == ValueClass::Binary) Mismatch();
            return node;
        }
        case Condition::Kind::Like: {
            node.left = BindOperand(condition.left, columns);
            node.right = BindOperand(condition.right, columns);
            // Only binary operands are refused: numbers and dates may stand in a LIKE because Like
            // matches on their CStr text.
            if (ClassOf(node.left, columns) == ValueClass::Binary) Mismatch();
            const ValueClass right = ClassOf(node.right, columns);
            if (right == ValueClass::Binary) Mismatch();
            // A Null literal gets no compiled pattern; Like returns Unknown before it would need
            // one.
            if (!node.right.column && right != ValueClass::Null) node.pattern.emplace(node.right.literal.CStr());
            return node;
        }
        case Condition::Kind::Compare:
            break;
    }
    node.left = BindOperand(condition.left, columns);
    node.right = BindOperand(condition.right, columns);
    ValueClass left = ClassOf(node.left, columns);
    ValueClass right = ClassOf(node.right, columns);
    // A date compared with a text literal reads the text as a date, once.
    auto readAsDate = [this](BoundOperand& operand) {
        // A text that does not parse as a date is reported as a mismatch of kinds, not as the
        // parser's own error.
        try {
            operand.literal = Variant(cv::Date{ParseDateText(operand.literal.Get<std::string>())});
        } catch (const ComError&) {
            Mismatch();
        }
    };
    // Only a literal can be converted here. A text column against a date column keeps its class
    // and is refused by the text check below.
    if (left == ValueClass::Date && right == ValueClass::Text && !node.right.column) {
        readAsDate(node.right);
        right = ValueClass::Date;
    } else if (right == ValueClass::Date && left == ValueClass::Text && !node.left.column) {
        readAsDate(node.left);
        left = ValueClass::Date;
    }
    if (left == ValueClass::Binary || right == ValueClass::Binary) Mismatch();
    const bool leftText = left == ValueClass::Text, rightText = right == ValueClass::Text;
    // A Null literal may face either kind, since Compare then yields Unknown for each row. A date
    // against a number also passes, both being compared as doubles.
    if (left != ValueClass::Null && right != ValueClass::Null && leftText != rightText) Mismatch();
    node.mode = (leftText || rightText) ? Mode::Text : Mode::Number;
    // Only a literal on the right is folded ahead; one on the left is folded again for each row in
    // Compare.
    if (node.mode == Mode::Text && !node.right.column && right == ValueClass::Text)
        node.foldedRight = FoldText(node.right.literal.Get<std::string>());
    return node;
}

// Unknown drops the row just as False does, so a row with a Null in A is kept neither by A = 1 nor
// by Not (A = 1).
bool RowFilter::Keeps(const std::vector<Variant>& row) const { return Evaluate(root_, row) == Truth::True; }

RowFilter::Truth RowFilter::Evaluate(const Node& node, const std::vector<Variant>& row) const {
    switch (node.kind) {
        case Condition::Kind::Compare:
            return Compare(node, row);
        case Condition::Kind::Like:
            return Like(node, row);
        case Condition::Kind::IsNull: {
            const Variant& value = node.left.ValueIn(row);
            // The != flips the answer when negated is set: a null value gives true != true, so IS
            // NOT NULL is False.
            return (value.IsNull() || value.IsEmpty()) != node.negated ? Truth::True : Truth::False;
        }
        case Condition::Kind::Truth: {
            const Variant& value = node.left.ValueIn(row);
            if (value.IsNull()) return Truth::Unknown;
            const double number = value.type() == Variant::Type::Date ? value.Get<cv::Date>().serial : value.CDbl();
            return number != 0 ? Truth::True : Truth::False;
        }
        case Condition::Kind::Not: {
            const Truth inner = Evaluate(node.operands[0], row);
            return inner == Truth::Unknown ? inner : inner == Truth::True ? Truth::False : Truth::True;
        }
        case Condition::Kind::And: {
            const Truth a = Evaluate(node.operands[0], row);
            // False settles an And without its right side. Unknown does not, because Unknown And
            // False is False, so the right side must still be evaluated.
            if (a == Truth::False) return a;
            const Truth b = Evaluate(node.operands[1], row);
            return b == Truth::False ? b : (a == Truth::Unknown || b == Truth::Unknown) ? Truth::Unknown : Truth::True;
        }
        case Condition::Kind::Or: {
            const Truth a = Evaluate(node.operands[0], row);
            // The mirror of And: True settles it at once, while Unknown Or True is still True.
            if (a == Truth::True) return a;
            const Truth b = Evaluate(node.operands[1], row);
            return b == Truth::True ? b : (a == Truth::Unknown || b == Truth::Unknown) ? Truth::Unknown : Truth::False;
        }
    }
    return Truth::Unknown;
}

RowFilter::Truth RowFilter::Compare(const Node& node, const std::vector<Variant>& row) const {
    const Variant& left = node.left.ValueIn(row);
    const Variant& right = node.right.ValueIn(row);
    if (left.IsNull() || right.IsNull()) return Truth::Unknown;
    int order = 0;
    if (node.mode == Mode::Text) {
        const std::u32string a = FoldText(left.CStr());
        order = node.foldedRight ? CompareFolded(a, *node.foldedRight) : CompareFolded(a, FoldText(right.CStr()));
    } else {
        auto number = [](const Variant& v) { return v.type() == Variant::Type::Date ? v.Get<cv::Date>().serial : v.CDbl(); };
        const double a = number(left), b = number(right);
        // Both modes reduce to the sign of order. 2 against 5 gives -1, which makes Less,
        // LessEqual and NotEqual true and the other three false.
        order = a < b ? -1 : a > b ? 1 : 0;
    }
    bool result = false;
    switch (node.comparison) {
        case Comparison::Equal: result = order == 0; break;
        case Comparison::NotEqual: result = order != 0; break;
        case Comparison::Less: result = order < 0; break;
        case Comparison::Greater: result = order > 0; break;
        case Comparison::LessEqual: result = order <= 0; break;
        case Comparison::GreaterEqual: result = order >= 0; break;
    }
    return result ? Truth::True : Truth::False;
}

RowFilter::Truth RowFilter::Like(const Node& node, const std::vector<Variant>& row) const {
    const Variant& text = node.left.ValueIn(row);
    const Variant& pattern = node.right.ValueIn(row);
    // This comes before negated is applied, so a Null is Unknown for NOT LIKE as well.
    if (text.IsNull() || pattern.IsNull()) return Truth::Unknown;
    // A pattern taken from a column can differ from row to row, so it is compiled anew for each
    // one.
    const bool matches = node.pattern ? node.pattern->Matches(text.CStr()) : LikePattern(pattern.CStr()).Matches(text.CStr());
    return matches != node.negated ? Truth::True : Truth::False;
}

}  // namespace cv::ado::mdb
