/*
 * Sums the accounts of the copied tables and lays them out as aligned text. Text gathers the
 * headings, the accounts and the line from Total before measuring, because a column is as wide as
 * its longest cell.
 */
#include "transfer/CopySummary.h"

#include <algorithm>
#include <array>

namespace cv {

TableAccount CopySummary::Total() const {
    TableAccount total;
    total.database = "Total";
    // Both table names stay empty in the total, and NotCopied needs no sum because it is derived
    // from these three counts.
    for (const TableAccount& table : tables_) {
        total.sourceRows += table.sourceRows;
        total.copied += table.copied;
        total.refused += table.refused;
    }
    return total;
}

std::string CopySummary::Text(const std::function<std::string(std::string_view)>& showName) const {
    using Line = std::array<std::string, 7>;
    std::vector<Line> lines;
    lines.push_back({"Database", "Source table", "SQL table", "Source rows", "Copied", "Refused", "Not copied"});
    const auto name = [&](const std::string& text) { return showName ? showName(text) : text; };
    const auto add = [&](const TableAccount& t) {
        lines.push_back({name(t.database), name(t.sourceTable), name(t.sqlTable), std::to_string(t.sourceRows),
                         std::to_string(t.copied), std::to_string(t.refused), std::to_string(t.NotCopied())});
    };
    for (const TableAccount& table : tables_) add(table);
    add(Total());

    std::array<std::size_t, 7> widths{};
    for (const Line& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], line[i].size());
    std::string text;
    for (const Line& line : lines) {
        std::string row;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // The subtraction cannot wrap below zero, since widths was measured over these same
            // lines: "42" under a widest cell of "Copied" gets 6 - 2 = 4 spaces.
            const std::string pad(widths[i] - line[i].size(), ' ');
            // Names to the left, counts to the right.
            row += i < 3 ? line[i] + pad : pad + line[i];
            if (i + 1 < line.size()) row += "  ";
        }
        text += row + '\n';
    }
    return text;
}

}  // namespace cv
