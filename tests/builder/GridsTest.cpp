/*
 * Checks the two grids of the builder window without a window around them. The selection grid has
 * a header row 0 and seven database rows, whose tick cells are read and set by row and column. The
 * history grid puts new rows at row 1, and its comment and colour calls take no row number because
 * they act on that newest row. Each of its changes reaches one listener, so the order of calls
 * decides which row is altered.
 */
#include <gtest/gtest.h>

#include "builder/HistoryGrid.h"
#include "builder/SelectionGrid.h"
#include "platform/ComError.h"

namespace cv::builder {
namespace {

TEST(SelectionGrid, StartsWithSevenTickedRowsInFixedOrder) {
    SelectionGrid grid;
    ASSERT_EQ(grid.Rows(), 8);
    const char* keys[] = {"TALDB", "ARCHDB", "SCANDB", "PARTSDB", "LOGDB", "KELMSDB", "NIMBODB"};
    for (int r = 1; r <= 7; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grid.Key(r), keys[r - 1]);
        EXPECT_EQ(grid.CellText(r, kColCreate), "True");
        EXPECT_EQ(grid.CellText(r, kColTransfer), "True");
        EXPECT_EQ(grid.CellText(r, kColCreateSuccess), "False");
        EXPECT_EQ(grid.CellText(r, kColXferSuccess), "False");
    }
    EXPECT_STREQ(SelectionGrid::Headers()[3], "Create Success");
    // The key lookup ignores case and answers 0 for an unknown key, which cannot be mistaken for a
    // database because row 0 is the header.
    EXPECT_EQ(grid.RowOfKey("scandb"), 3);
    EXPECT_EQ(grid.RowOfKey("MAINDB"), 0);
}

TEST(SelectionGrid, OutOfRangeCellsAndTheKeyColumnRaise) {
    SelectionGrid grid;
    for (auto [row, column] : {std::pair{0, 0}, {8, 0}, {1, 5}, {1, -1}}) {
        EXPECT_THROW(grid.Ticked(row, column), ComError) << row << "," << column;
    }
    EXPECT_THROW(grid.SetTicked(1, kColDatabase, true), ComError);
    grid.SetTicked(2, kColXferSuccess, true);
    EXPECT_TRUE(grid.Ticked(2, kColXferSuccess));
    grid.SetGrid();
    EXPECT_FALSE(grid.Ticked(2, kColXferSuccess));
}

TEST(HistoryGrid, NewestRowOnTopCommentAndRedApplyToIt) {
    HistoryGrid grid;
    std::vector<std::pair<HistoryChange, std::string>> seen;
    grid.SetListener([&](HistoryChange change, const HistoryRow& row) { seen.emplace_back(change, row.cells[1]); });

    // With no rows yet, both calls do nothing and tell the listener nothing.
    grid.SetNewestComment("ignored on an empty grid");
    grid.ColourNewestRed();
    EXPECT_EQ(grid.DataRows(), 0);

    grid.AddRow("TALDB", "FIRST", "Starting Transfer", "");
    // The tab must stay inside its cell; if it split the text, the action in cells[2] would shift.
    grid.AddRow("TALDB", "SECOND\twith tab", "Starting Transfer", "");
    grid.AddRow("TALDB", "THIRD", "Starting Transfer", "");
    grid.SetNewestComment("one");
    grid.SetNewestComment("two");
    grid.ColourNewestRed();

    ASSERT_EQ(grid.DataRows(), 3);
    EXPECT_EQ(grid.Row(1).cells[1], "THIRD");
    EXPECT_EQ(grid.Row(1).cells[3], "two");
    EXPECT_TRUE(grid.Row(1).IsRed());
    EXPECT_EQ(grid.Row(1).colours[3], kColourRed);
    EXPECT_EQ(grid.Row(2).cells[1], "SECOND\twith tab");
    EXPECT_EQ(grid.Row(2).cells[2], "Starting Transfer");
    EXPECT_FALSE(grid.Row(2).IsRed());
    EXPECT_EQ(grid.Row(3).cells[1], "FIRST");
    EXPECT_EQ(grid.Row(3).cells[3], "");
    EXPECT_THROW(grid.Row(4), ComError);

    // Three rows, two comments and one colouring make six events, so index 3 is the first comment
    // and index 5 the colouring.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[3].first, HistoryChange::CommentSet);
    EXPECT_EQ(seen[5].first, HistoryChange::RowColoured);
    EXPECT_EQ(seen[5].second, "THIRD");
}

}  // namespace
}  // namespace cv::builder
