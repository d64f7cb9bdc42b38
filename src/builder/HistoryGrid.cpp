/*
 * Appends history rows and afterwards amends only the last one, so a row's comment and colour must
 * be set before the next row is added. Each change ends in Notify, which hands the listener that
 * same last row.
 */
#include "builder/HistoryGrid.h"

#include "platform/ComError.h"

namespace cv::builder {

const std::array<const char*, kHistoryColumns>& HistoryGrid::Headers() {
    static constexpr std::array<const char*, kHistoryColumns> headers{"Database", "Table", "Action", "Comment"};
    return headers;
}

void HistoryGrid::AddRow(std::string database, std::string table, std::string action, std::string comment) {
    HistoryRow row;
    row.cells = {std::move(database), std::move(table), std::move(action), std::move(comment)};
    rows_.push_back(std::move(row));
    Notify(HistoryChange::RowAdded);
}

void HistoryGrid::SetNewestComment(std::string comment) {
    if (rows_.empty()) return;
    rows_.back().cells[3] = std::move(comment);
    Notify(HistoryChange::CommentSet);
}

void HistoryGrid::ColourNewestRed() {
    if (rows_.empty()) return;
    rows_.back().colours.fill(kColourRed);
    Notify(HistoryChange::RowColoured);
}

const HistoryRow& HistoryGrid::Row(int row) const {
    if (row < 1 || row > DataRows()) {
        throw ComError(9, "Subscript out of range: history grid row " + std::to_string(row));
    }
    // With 3 rows stored, row 1 reads index 2 and row 3 reads index 0.
    return rows_[rows_.size() - static_cast<size_t>(row)];
}

void HistoryGrid::Notify(HistoryChange change) {
    // back() needs a stored row: AddRow has just pushed one, and the other callers return early on
    // an empty grid.
    if (listener_) listener_(change, rows_.back());
}

}  // namespace cv::builder
