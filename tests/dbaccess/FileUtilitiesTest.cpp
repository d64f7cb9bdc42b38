/*
 * Checks the helpers that test for a file, copy one with a retry prompt, take a path's extension,
 * and split or extend a separated list. The file tests see a temporary folder as drive C: and
 * compare the bytes found on the host afterwards. ScriptedUi plays the user: it hands out queued
 * answers, records the boxes shown and runs a hook on DoEvents, which lets a test change a file's
 * state while a copy is waiting.
 */
#include "dbaccess/FileUtilities.h"
#include "platform/os/FileSystem.h"
#include "platform/os/OsTestSupport.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv {

namespace {

namespace fs = std::filesystem;

class FileUtilitiesTest : public ::testing::Test {
protected:
    FileUtilitiesTest() : drives_(temp_ / "default", temp_ / "unc") {
        fs::create_directories(temp_ / "c/data");
        drives_.MapDrive('C', temp_ / "c");
        test::WriteBytes(temp_ / "c/data/TALDB.MDB", "source bytes");
    }
    test::TempFolder temp_;
    DriveMap drives_;
    ScriptedUi ui_;
};

TEST_F(FileUtilitiesTest, FileExistsAndWhyNot) {
    test::WriteBytes(temp_ / "c/empty.txt", "");
    // The link points to itself, so following it fails with an error other than "not found". That
    // is the case in which the reason must be filled in; a file that is merely missing leaves it
    // empty.
    fs::create_symlink("loop", temp_ / "c/loop");
    // Starting from a stale text proves that the call clears the reason itself.
    std::string why = "stale";
    EXPECT_TRUE(FileExists(drives_, ui_, "C:\\EMPTY.TXT", why));
    EXPECT_EQ(why, "");
    EXPECT_FALSE(FileExists(drives_, ui_, "C:\\missing.txt", why));
    EXPECT_EQ(why, "");
    EXPECT_FALSE(FileExists(drives_, ui_, "C:\\loop", why));
    EXPECT_EQ(why, "Unable to access file:C:\\loop");
    EXPECT_EQ(ui_.DoEventsCount(), 9);
}

TEST_F(FileUtilitiesTest, CopyCreatesTheFolderAndCopies) {
    EXPECT_TRUE(subFileCopy(drives_, ui_, "C:\\Data\\taldb.mdb", "C:\\CvTemp\\Sub\\Copy.mdb", true, false));
    EXPECT_EQ(test::ReadBytes(temp_ / "c/CvTemp/Sub/Copy.mdb"), "source bytes");
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(FileUtilitiesTest, CopyThatIsNotAttemptedReturnsFalse) {
    test::WriteBytes(temp_ / "c/data/existing.mdb", "old");
    // Three reasons not to try: no source, an existing destination with overwriting (the last
    // argument) off, and a missing folder with folder creation (the one before it) off. No box is
    // shown, so the result is the caller's only sign.
    EXPECT_FALSE(subFileCopy(drives_, ui_, "C:\\Data\\nothere.mdb", "C:\\Data\\x.mdb", true, true));
    EXPECT_FALSE(subFileCopy(drives_, ui_, "C:\\Data\\TALDB.MDB", "C:\\Data\\existing.mdb", true, false));
    EXPECT_FALSE(subFileCopy(drives_, ui_, "C:\\Data\\TALDB.MDB", "C:\\NoFolder\\x.mdb", false, true));
    EXPECT_EQ(test::ReadBytes(temp_ / "c/data/existing.mdb"), "old");
    EXPECT_FALSE(fs::exists(temp_ / "c/data/x.mdb"));
    EXPECT_FALSE(fs::exists(temp_ / "c/NOFOLDER"));
    EXPECT_TRUE(ui_.Boxes().empty());

    EXPECT_TRUE(subFileCopy(drives_, ui_, "C:\\Data\\TALDB.MDB", "C:\\Data\\existing.mdb", false, true));
    EXPECT_EQ(test::ReadBytes(temp_ / "c/data/existing.mdb"), "source bytes");
}

TEST_F(FileUtilitiesTest, DestinationInUseOffersRetryAndCancel) {
    test::WriteBytes(temp_ / "c/data/busy.mdb", "old");
    // A read-only destination refuses the write with "Permission denied", which the copy reports
    // as a file in use.
    SetReadOnly(temp_ / "c/data/busy.mdb", true);

    ui_.QueueAnswer(MsgAnswer::Cancel);
    EXPECT_FALSE(subFileCopy(drives_, ui_, "C:\\Data\\TALDB.MDB", "C:\\Data\\busy.mdb", false, true));
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    const auto& box = ui_.Boxes()[0];
    EXPECT_EQ(box.title, "Unable to copy file");
    EXPECT_EQ(box.buttons, MsgButtons::RetryCancel);
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_TRUE(box.text.starts_with("The file is in use\r\nClose application then select Retry !\r\n"
                                     "If you select Cancel ALL Changes will be deleted\r\nPermission denied: "))
        << box.text;
    EXPECT_EQ(test::ReadBytes(temp_ / "c/data/busy.mdb"), "old");

    // Retry while the file is still in use asks again; once the file is free, Retry copies.
    ui_.QueueAnswers({MsgAnswer::Retry, MsgAnswer::Retry});
    // Boxes are counted from the start of the test, so the second is this copy's first prompt. The
    // total of 3 expected below means the file is freed too late for the first Retry but in time
    // for the second.
    ui_.OnDoEvents([&] {
        if (ui_.Boxes().size() == 2) SetReadOnly(temp_ / "c/data/busy.mdb", false);
    });
    EXPECT_TRUE(subFileCopy(drives_, ui_, "C:\\Data\\TALDB.MDB", "C:\\Data\\busy.mdb", false, true));
    EXPECT_EQ(ui_.Boxes().size(), 3u);
    EXPECT_EQ(test::ReadBytes(temp_ / "c/data/busy.mdb"), "source bytes");
    EXPECT_EQ(test::CountLeftovers(temp_ / "c/data"), 0);
}

TEST_F(FileUtilitiesTest, OtherCopyErrorsAreShownAndReturnFalse) {
    fs::create_directories(temp_ / "c/data/folder.mdb");
    EXPECT_FALSE(subFileCopy(drives_, ui_, "C:\\Data\\TALDB.MDB", "C:\\Data\\folder.mdb", false, true));
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].title, "Corvana File Error");
    EXPECT_EQ(ui_.Boxes()[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(ui_.Boxes()[0].text.starts_with("subFileCopy:Path/File access error: ")) << ui_.Boxes()[0].text;
}

TEST(FileExtension, TextAfterTheLastDotOfTheLastComponent) {
    // A dot in a folder name does not count, and a name ending in a dot has the extension ".".
    const std::pair<const char*, const char*> cases[] = {
        {"file.txt", ".txt"}, {"C:\\dir.x\\file", ""}, {"a.tar.gz", ".gz"}, {"archive", ""}, {"C:\\d\\.", "."},
    };
    for (const auto& [path, ext] : cases) EXPECT_EQ(FileExtension(path), ext) << path;
}

TEST(SplitString, PiecesBetweenSeparators) {
    using V = std::vector<std::string>;
    // One separator at the end adds no empty piece, but a doubled one in the middle does: "A;B;"
    // gives two pieces and "A;;B" three. Empty text still gives one empty piece.
    const std::tuple<const char*, const char*, V> cases[] = {
        {"A;B", ";", V{"A", "B"}},
        {"AB", ";", V{"AB"}},
        {"A;;B", ";", V{"A", "", "B"}},
        {"A;B;", ";", V{"A", "B"}},
        {"", ";", V{""}},
        {";", ";", V{""}},
        {"aXbxc", "x", V{"a", "b", "c"}},  // the separator without regard to case
    };
    for (const auto& [text, separator, elements] : cases) EXPECT_EQ(SplitString(text, separator), elements) << text;
}

TEST(AddToList, AddsNewValuesWithinTheLimit) {
    ScriptedUi ui;
    std::string list = "ABCD";
    // The separator counts towards the limit: 4 + 1 + 5 = 10 just fits, while the six letters
    // tried next would make 11.
    AddToList(ui, list, "EFGHI", ";", 10);
    EXPECT_EQ(list, "ABCD;EFGHI");

    list = "ABCD";
    AddToList(ui, list, "EFGHIJ", ";", 10);
    EXPECT_EQ(list, "ABCD");
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, "Addition will make entry too long");
    EXPECT_EQ(ui.Boxes()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.Boxes()[0].title, kProgramTitle);

    // Values already in the list, in whatever case, and empty ones are dropped without a box.
    AddToList(ui, list, "abcd", ";", 10);
    AddToList(ui, list, "", ";", 10);
    EXPECT_EQ(list, "ABCD");

    list.clear();
    // The separator is counted even for an empty list: 0 + 1 + 10 = 11 exceeds 10, which brings up
    // the second box.
    AddToList(ui, list, "0123456789", ";", 10);
    EXPECT_EQ(list, "");
    // A limit of 0 means no limit.
    AddToList(ui, list, "first", ";", 0);
    AddToList(ui, list, std::string(200, 'x'), ";", 0);
    EXPECT_EQ(list, "first;" + std::string(200, 'x'));
    EXPECT_EQ(ui.Boxes().size(), 2u);
}

}  // namespace

}  // namespace cv
