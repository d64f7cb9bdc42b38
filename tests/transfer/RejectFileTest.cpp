/*
 * Runs RejectFile against real obstacles in the file system: a tiny tmpfs that fills up, and a
 * pipe standing at the file's path. The first test adds rows until a write fails, closes the file,
 * then reads it back and balances the lines found against the object's own counts.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/ComError.h"
#include "support/FileBytes.h"
#include "support/PipeInTheWay.h"
#include "support/TempFolder.h"
#include "transfer/RejectFile.h"
#include "transfer/SmallDisk.h"

namespace cv {
namespace {

// The position doubles as key and first value, so a line read back can be identified. The
// 150-character value fills 64k within a few hundred rows, far below the loop's limit of 10000.
RejectedRow Row(int64_t position) {
    RejectedRow row{"MAINDB", "NEWMAIN", "NEWMAIN", position, std::to_string(position), "TITLE",
                    "The value of field 'TITLE' is too long", {std::to_string(position), std::string(150, 'x')}};
    return row;
}

// A full disk cuts the list: the file keeps whole lines only, every row that did not reach it is
// counted, and the shortfall says how many and why.
TEST(RejectFile, AFullDiskLeavesWholeLinesAndCountsTheRowsLost) {
    test::SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    RejectFile file(disk.File("rejects.tsv"));
    file.Start();
    int64_t position = 0;
    bool failed = false;
    while (!failed && position < 10000) {
        try {
            // The position is raised before Add can throw, so a row whose write fails is still
            // included in the total compared with Rows().
            file.Add(Row(++position));
            if (position % 50 == 0) file.Flush();  // as the copy does at each commit
        } catch (const ComError& e) {
            EXPECT_NE(e.Description().find("cannot be written (No space left on device)"), std::string::npos)
                << e.Description();
            failed = true;
        }
    }
    ASSERT_TRUE(failed) << "the disk never filled";
    // Rows refused after the failure are not written, and are counted too.
    for (int i = 0; i < 3; ++i) EXPECT_THROW(file.Add(Row(++position)), ComError);
    EXPECT_THROW(file.Flush(), ComError);
    file.Close();

    const std::string text = testsupport::ReadBytes(disk.File("rejects.tsv"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "a line was cut in half";
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line + '\n', RejectFile::HeaderLine());
    int64_t listed = 0;
    while (std::getline(lines, line)) {
        ++listed;
        // Finding the prefix at offset 0 with the running number proves there are no gaps: the
        // fifth line must carry position 5.
        EXPECT_EQ(line.rfind("MAINDB\tNEWMAIN\tNEWMAIN\t" + std::to_string(listed) + "\t", 0), 0u) << line;
    }
    EXPECT_EQ(file.Rows(), position);
    // Three rows were refused after the failure, so more than three means the failure itself cost
    // at least one.
    EXPECT_GT(file.LinesLost(), 3);
    EXPECT_EQ(listed + file.LinesLost(), file.Rows());
    EXPECT_EQ(file.Shortfall(), std::to_string(file.LinesLost()) + " of " + std::to_string(position) +
                                    " refused rows could not be listed in '" + disk.File("rejects.tsv") +
                                    "' (No space left on device)");
}

TEST(RejectFile, APipeInItsPlaceIsRefusedAtOnce) {
    testsupport::TempFolder temp;
    const testsupport::PipeInTheWay pipe(temp / "rejects.tsv");
    RejectFile file(pipe.Path());
    EXPECT_TRUE(pipe.Done([&] { EXPECT_THROW(file.Start(), ComError); }));
    EXPECT_TRUE(pipe.StillAPipe());
    // No row was added, so a failed Start alone reports no shortfall.
    EXPECT_EQ(file.Shortfall(), "");
}

}  // namespace
}  // namespace cv
