/*
 * Tests the path helpers that create missing folders, split a path and look for a file, all given
 * Windows-style paths. Drive C and the UNC root lead into a temporary folder, so results are
 * checked directly on disk. CreatePath reports failure through a message box rather than to its
 * caller; the scripted user interface collects those boxes, and they add up over the calls within
 * one test.
 */
#include "platform/os/OsTestSupport.h"
#include "platform/os/PathHelpers.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv {

namespace {

namespace fs = std::filesystem;

class PathHelpersTest : public ::testing::Test {
protected:
    PathHelpersTest() : drives_(temp_ / "default", temp_ / "unc") {
        fs::create_directories(temp_ / "c");
        drives_.MapDrive('C', temp_ / "c");
    }
    // Comes first because drives_ is constructed from its paths.
    test::TempFolder temp_;
    DriveMap drives_;
    ScriptedUi ui_;
};

TEST_F(PathHelpersTest, CreatePathMakesEveryMissingFolderButNeverTheFile) {
    fs::create_directories(temp_ / "c/cvtemp");
    // The surrounding spaces are dropped, and whatever follows the last backslash counts as the
    // file, so Deeper is the last folder made.
    CreatePath("  C:\\CvTemp\\Sub\\Deeper\\Desk2000.mdb  ", drives_, ui_);
    EXPECT_TRUE(fs::is_directory(temp_ / "c/cvtemp/Sub/Deeper"));
    EXPECT_FALSE(fs::exists(temp_ / "c/cvtemp/Sub/Deeper/Desk2000.mdb"));
    EXPECT_FALSE(fs::exists(temp_ / "c/CvTemp")) << "the existing folder is found without regard to case";

    // Neither path has a folder to create, so both calls must pass without a box.
    CreatePath("C:\\NoBackslashAfterTheDrive.txt", drives_, ui_);
    CreatePath("C:", drives_, ui_);
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(PathHelpersTest, CreatePathNeverCreatesTheServerOrShare) {
    fs::create_directories(temp_ / "unc/server/share");
    CreatePath("\\\\server\\share\\A\\B\\file.txt", drives_, ui_);
    EXPECT_TRUE(fs::is_directory(temp_ / "unc/server/share/A/B"));
    EXPECT_TRUE(ui_.Boxes().empty());

    // This server folder does not exist. The message names A, the first folder below the share,
    // because server and share are not created.
    CreatePath("\\\\other\\share\\A\\file.txt", drives_, ui_);
    EXPECT_FALSE(fs::exists(temp_ / "unc/other"));
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_TRUE(ui_.Boxes()[0].text.starts_with("Unable create path \\\\other\\share\\A\r\n"));
}

TEST_F(PathHelpersTest, CreatePathFailureShowsOneBoxAndStops) {
    test::WriteBytes(temp_ / "c/file.txt", "");
    // file.txt is a plain file, so creating Sub inside it fails. More is not tried after that,
    // which keeps it to one box.
    CreatePath("C:\\file.txt\\Sub\\More\\x.mdb", drives_, ui_);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    const auto& box = ui_.Boxes()[0];
    EXPECT_TRUE(box.text.starts_with("Unable create path C:\\file.txt\\Sub\r\nPath not found: ")) << box.text;
    EXPECT_TRUE(box.text.ends_with("\r\nYou may not have the rights"));
    EXPECT_EQ(box.buttons, MsgButtons::OkOnly);
    EXPECT_EQ(box.icon, MsgIcon::None);
    EXPECT_EQ(box.title, kProgramTitle);

    // Q is unmapped and its folder under the default root is missing; the attempt ends at the
    // drive itself and must not create that root.
    CreatePath("Q:\\Missing\\Drive\\x.mdb", drives_, ui_);
    ASSERT_EQ(ui_.Boxes().size(), 2u);
    EXPECT_TRUE(ui_.Boxes()[1].text.starts_with("Unable create path Q:\r\n"));
    EXPECT_FALSE(fs::exists(temp_ / "default"));
}

TEST(SplitPath, UpperCasesBothPartsAndLeavesThemWithoutABackslash) {
    std::string folder = "keep";
    std::string file = "keep";
    SplitPath("c:\\data\\talpart.mdb", folder, file);
    EXPECT_EQ(folder, "C:\\DATA");
    EXPECT_EQ(file, "TALPART.MDB");
    SplitPath("bare.mdb", folder, file);
    // Without a backslash both outputs keep their earlier values, here those of the first call.
    EXPECT_EQ(folder, "C:\\DATA");
    EXPECT_EQ(file, "TALPART.MDB");
    // Upper-casing must also reach letters outside ASCII.
    SplitPath("\\\\srv\\share\\ä.mdb", folder, file);
    EXPECT_EQ(folder, "\\\\SRV\\SHARE");
    EXPECT_EQ(file, "Ä.MDB");
}

TEST_F(PathHelpersTest, IsFilePresentFindsOnlyPlainFiles) {
    // The file is empty, so being present does not depend on having content.
    test::WriteBytes(temp_ / "c/data/TALPART.MDB", "");
    test::WriteBytes(temp_ / "c/data/.hidden.mdb", "x");
    int16_t present = 0;
    IsFilePresent("C:\\DATA\\talpart.mdb", present, drives_);
    EXPECT_EQ(present, 11);
    IsFilePresent("C:\\data\\.hidden.mdb", present, drives_);
    EXPECT_EQ(present, 0);
    // Preset to the found value, so the 0 below can only come from the call itself.
    present = 11;
    IsFilePresent("C:\\data", present, drives_);
    EXPECT_EQ(present, 0) << "a folder is not a file";
    present = 11;
    IsFilePresent("C:\\nowhere\\TALLOG.MDB", present, drives_);
    EXPECT_EQ(present, 0) << "an earlier result does not leak into this one";
}

}  // namespace

}  // namespace cv
