#pragma once

#include <array>
#include <string>
#include <vector>

namespace cv::builder {

// Columns of the selection grid; the runs address cells by these numbers.
enum SelectionColumn : int { kColCreate = 0, kColTransfer = 1, kColDatabase = 2, kColCreateSuccess = 3, kColXferSuccess = 4 };
inline constexpr int kSelectionColumns = 5;

// The selection grid: a header row (row 0) and one data row per source database (rows 1 to 7) in a
// fixed order that the commands rely on. Columns 0, 1, 3 and 4 are tick boxes, column 2 the
// database key.
class SelectionGrid {
public:
    SelectionGrid() { SetGrid(); }

    // Back to the start state: the seven rows with Create and Transfer ticked, successes unticked.
    void SetGrid();

    // Rows including the header, as the grid counts them.
    int Rows() const { return static_cast<int>(rows_.size()) + 1; }
    int DataRows() const { return static_cast<int>(rows_.size()); }

    static const std::array<const char*, kSelectionColumns>& Headers();

    // Row r is 1-based (0 is the header); the column must be a tick-box column. Out of range
    // raises ComError 9 ("Subscript out of range").
    bool Ticked(int row, int column) const;
    void SetTicked(int row, int column, bool ticked);
    const std::string& Key(int row) const;

    // The row holding a key (compared without regard to case), 0 when none.
    int RowOfKey(const std::string& key) const;

    // The cell as the grid shows it: "True"/"False" for tick boxes, the key for column 2.
    std::string CellText(int row, int column) const;

private:
    struct Row {
        std::array<bool, kSelectionColumns> ticks{};  // index kColDatabase unused
        std::string key;
    };
    const Row& At(int row, int column) const;

    std::vector<Row> rows_;
};

// The database keys of the grid's rows, in row order.
const std::array<const char*, 7>& SelectionKeys();

}  // namespace cv::builder
