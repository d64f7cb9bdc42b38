/*
 * Holds the ticks and keys of the selection grid and checks the cells that callers address. The
 * constructor fills the rows through SetGrid; Ticked, SetTicked and Key go through At, which turns
 * a bad row or column into a ComError before rows_ is indexed. RowOfKey gives the 1-based row
 * those calls expect, and its 0 for an unknown key is refused by At.
 */
#include "builder/SelectionGrid.h"

#include "platform/ComError.h"
#include "platform/TextCase.h"

namespace cv::builder {

namespace {
constexpr int32_t kSubscriptOutOfRange = 9;
constexpr int32_t kTypeMismatch = 13;
}

const std::array<const char*, 7>& SelectionKeys() {
    static constexpr std::array<const char*, 7> keys{"TALDB", "ARCHDB", "SCANDB", "PARTSDB", "LOGDB", "KELMSDB", "NIMBODB"};
    return keys;
}

const std::array<const char*, kSelectionColumns>& SelectionGrid::Headers() {
    static constexpr std::array<const char*, kSelectionColumns> headers{"Create", "Transfer", "Database", "Create Success",
                                                                        "Xfer Success"};
    return headers;
}

void SelectionGrid::SetGrid() {
    // Without the clear, a second call would add seven more rows below the old ones.
    rows_.clear();
    for (const char* key : SelectionKeys()) {
        Row row;
        row.ticks[kColCreate] = true;
        row.ticks[kColTransfer] = true;
        row.key = key;
        rows_.push_back(std::move(row));
    }
}

const SelectionGrid::Row& SelectionGrid::At(int row, int column) const {
    if (row < 1 || row > DataRows() || column < 0 || column >= kSelectionColumns) {
        throw ComError(kSubscriptOutOfRange, "Subscript out of range: selection grid row " + std::to_string(row) +
                                                 ", column " + std::to_string(column));
    }
    // The header is not stored, so row 1 is index 0 and row 7 is index 6.
    return rows_[static_cast<size_t>(row - 1)];
}

bool SelectionGrid::Ticked(int row, int column) const {
    const Row& r = At(row, column);
    // The range check has already run, so column 5 gives error 9 and column 2 gives error 13.
    if (column == kColDatabase) throw ComError(kTypeMismatch, "The Database column holds text, not a tick");
    return r.ticks[static_cast<size_t>(column)];
}

void SelectionGrid::SetTicked(int row, int column, bool ticked) {
    // Called for its range check alone; the row it returns is const, so the write below indexes
    // rows_ again.
    At(row, column);
    if (column == kColDatabase) throw ComError(kTypeMismatch, "The Database column holds text, not a tick");
    rows_[static_cast<size_t>(row - 1)].ticks[static_cast<size_t>(column)] = ticked;
}

const std::string& SelectionGrid::Key(int row) const { return At(row, kColDatabase).key; }

int SelectionGrid::RowOfKey(const std::string& key) const {
    for (int r = 1; r <= DataRows(); ++r) {
        if (EqualsNoCase(rows_[static_cast<size_t>(r - 1)].key, key)) return r;
    }
    return 0;
}

std::string SelectionGrid::CellText(int row, int column) const {
    // Column 2 has to be taken out first, because Ticked throws for it.
    if (column == kColDatabase) return Key(row);
    return Ticked(row, column) ? "True" : "False";
}

}  // namespace cv::builder
