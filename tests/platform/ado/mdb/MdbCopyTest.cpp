// A genuine table copied into the embedded target through the transfer's table copy.
#include <gtest/gtest.h>

#include "RealMdb.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Recordset.h"
#include "support/FileBytes.h"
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

// A copy whose source table has a damaged page stops at the damage with a box naming the file, the
// table and the page, and counts fewer rows copied than the table holds, so its history row is red.
TEST(MdbCopy, ADamagedSourcePageEndsTheTableCopyWithABoxAndFewerRowsCopied) {
    CV_REQUIRE_REALMDB();
    cv::test::TempDir folder;
    std::string bytes = testsupport::ReadBytes(RealMdb("jackcess/V2003_compIndexTestV2003.mdb"));
    constexpr size_t kPage = 18;  // the second of Table1's four data pages
    ASSERT_EQ(bytes[kPage * 4096], '\x01');
    bytes.replace(kPage * 4096, 4096, 4096, '\0');
    const std::string sourcePath = folder.File("damaged.mdb");
    testsupport::WriteBytes(sourcePath, bytes);
    Connection source, target;
    source.SetProvider("Microsoft.Jet.OLEDB.4.0");
    source.Open(DataSourceConnection(sourcePath), "Admin", "");
    target.Open(cv::test::TargetConnectionString(folder.File("target.db")));
    target.Execute("CREATE TABLE [Table1] ([CD_AGENTE] Int NULL,[RS_AGENTE] VARCHAR(55) NULL,[DC_AGENTE] VARCHAR(55) NULL)");
    ScriptedUi ui;
    const CopyCounts counts = CopyTableContents(ui, source, target, "Table1", "Table1");
    EXPECT_EQ(counts.total, 512);
    EXPECT_LT(counts.copied, counts.total);
    // The transfer's history names the failure from the counts.
    ASSERT_TRUE(counts.readFailure.has_value());
    EXPECT_NE(counts.readFailure->find("page 18"), std::string::npos) << *counts.readFailure;
    ASSERT_EQ(ui.Boxes().size(), 1u) << ::testing::PrintToString(ui.BoxTexts());
    const std::string& box = ui.Boxes()[0].text;
    EXPECT_EQ(box.rfind("CopyTableContents:", 0), 0u) << box;
    for (const std::string& part : {sourcePath, std::string("page 18"), std::string("table 'Table1'")})
        EXPECT_NE(box.find(part), std::string::npos) << box;
}

}  // namespace
}  // namespace cv::ado::test
