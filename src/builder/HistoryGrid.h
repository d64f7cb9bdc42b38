#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cv::builder {

inline constexpr int kHistoryColumns = 4;
// Text colour of a red history row; 0 is the default (black).
inline constexpr int32_t kColourRed = 255;

struct HistoryRow {
    std::array<std::string, kHistoryColumns> cells;  // Database, Table, Action, Comment
    std::array<int32_t, kHistoryColumns> colours{};

    bool IsRed() const { return colours[0] == kColourRed; }
};

// What happened to the history grid, for views that follow it as it grows.
enum class HistoryChange { RowAdded, CommentSet, RowColoured };

// The history grid: a header row and rows that only ever grow, the newest always on top (row 1).
// Rows are 1-based as the grid counts them; row 0 is the header.
class HistoryGrid {
public:
    static const std::array<const char*, kHistoryColumns>& Headers();

    // Inserts a row directly below the header. Cells are kept apart, so a tab inside a name cannot
    // shift the cells after it.
    void AddRow(std::string database, std::string table, std::string action, std::string comment);
    // Writes the Comment cell of row 1; with no rows it does nothing.
    void SetNewestComment(std::string comment);
    // Gives the four cells of row 1 the red text colour.
    void ColourNewestRed();

    int DataRows() const { return static_cast<int>(rows_.size()); }
    // Row r (1 = newest). Raises ComError 9 when out of range.
    const HistoryRow& Row(int row) const;

    // Called after every change with the kind of change; row 1 is the row concerned.
    void SetListener(std::function<void(HistoryChange, const HistoryRow&)> listener) { listener_ = std::move(listener); }

private:
    void Notify(HistoryChange change);

    // Stored oldest first, so adding on top is an append.
    std::vector<HistoryRow> rows_;
    std::function<void(HistoryChange, const HistoryRow&)> listener_;
};

}  // namespace cv::builder
