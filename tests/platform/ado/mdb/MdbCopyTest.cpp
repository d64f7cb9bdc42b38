// A genuine table copied into the embedded target through the transfer's table copy.
#include <gtest/gtest.h>

#include "RealMdb.h"
#include "platform/ado/Recordset.h"
#include "transfer/CopyTableContents.h"
#include "transfer/TransferFixture.h"

namespace cv::ado::test {
namespace {

TEST(MdbCopy, EveryRowOfAGenuineTableArrivesInTheTarget) {
    CV_REQUIRE_REALMDB();
    cv::test::TempDir folder;
    const std::string targetPath = folder.File("target.db");
    Connection source, target;
    OpenRealMdb(source, "jackcess/V2003_testV2003.mdb");
    target.Open(cv::test::TargetConnectionString(targetPath));
    target.Execute("CREATE TABLE [Table1] ([A] VARCHAR(50) NULL,[B] VARCHAR(100) NULL,[C] Int NULL,[D] Int NULL,"
                   "[E] Int NULL,[F] FLOAT NULL,[G] DATETIME NULL,[H] MONEY NULL,[I] SMALLINT NULL)");
    ScriptedUi ui;
    const CopyCounts counts = CopyTableContents(ui, source, target, "Table1", "Table1");
    EXPECT_EQ(counts.total, 2);
    EXPECT_EQ(counts.copied, 2);
    const auto rows = cv::test::ReadRows(cv::test::TargetConnectionString(targetPath),
                                         "SELECT [A],[E],[H],[I] FROM [Table1] ORDER BY [A]");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "a");
    EXPECT_EQ(rows[1][0], "abcdefg");
    EXPECT_EQ(rows[1][1], "333333333");
}

}  // namespace
}  // namespace cv::ado::test
