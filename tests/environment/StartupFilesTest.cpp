/*
 * Runs the code that reads and writes the small files a workstation needs at startup, and the
 * helpers that place its window, against folders in a temporary directory. The fixture maps C: and
 * F: to such folders, so each test puts bytes in a host folder, calls the code with Windows paths
 * from config_, and then compares the results or the bytes left on disk. Window placement is
 * tested in two halves: screen.dat to a centre point, then a centre point to the position given to
 * a fake window.
 */
#include "environment/CentreWindow.h"
#include "environment/ShellHelpers.h"
#include "environment/TreeDir.h"
#include "environment/WindowPlacement.h"
#include "platform/ComError.h"
#include "platform/os/OsTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace cv {

namespace {

namespace fs = std::filesystem;

class StartupFilesTest : public ::testing::Test {
protected:
    // temp_ is declared before drives_, so it already exists when the drive folders are derived
    // from it; swapping the two members would break this.
    StartupFilesTest() : drives_(temp_ / "default", temp_ / "unc") {
        fs::create_directories(temp_ / "c/local");
        fs::create_directories(temp_ / "f/shared");
        drives_.MapDrive('C', temp_ / "c");
        drives_.MapDrive('F', temp_ / "f");
        // The spaces around both paths and the capitals in Local and Shared are deliberate: the
        // folders on disk are lower case, so the tests pass only if paths are trimmed and matched
        // without regard to case.
        config_.LocalPath = " C:\\Local ";
        config_.CentralPath = "  F:\\Shared ";
    }
    test::TempFolder temp_;
    DriveMap drives_;
    CodePage codePage_;
    WorkstationConfig config_;
    const ScreenSize screen_{19200, 14400};
};

TEST_F(StartupFilesTest, WindowPlacementFromScreenDat) {
    struct Case {
        const char* content;  // nullptr: no SCREEN.DAT
        int32_t centreX, centreY;
    };
    // Values are left, width, top, height, and the centre is left + width / 2: 100 + 9000 / 2 =
    // 4600. In the lenient row "1 0 0 0" reads as 1000, so -60 + 500 = 440. One bad value drops
    // the whole file, so both centres fall back to 9600 and 7200.
    const Case cases[] = {
        {"0, 15000, 0, 11500\r\n", 7500, 5750},
        {"100,9000,50,7001,1,2,3,4,5\r\n", 4600, 3550},       // 50 + 3500.5 rounds to even
        {"-60,\"1 0 0 0\",-60,&H3E8\r\n", 440, 440},           // lenient parse: spaces, hex
        {nullptr, 9600, 7200},                                // defaults: half the screen
        {"100, 400, 0, 9000\r\n", 9600, 7200},                // width below 500
        {"-61, 15000, 0, 11500\r\n", 9600, 7200},             // left below -60
        {"0, 50001, 0, 11500\r\n", 9600, 7200},
        {"0, 15000, 0, 40001\r\n", 9600, 7200},
        {"0, 15000, 0\r\n", 9600, 7200},                      // a value missing
        {"0, 1E30, 0, 11500\r\n", 9600, 7200},                // too large for a 32-bit integer
        {"\x01\x81\xff garbage", 9600, 7200},
    };
    for (const auto& c : cases) {
        // Both spellings are removed, since on a case-sensitive file system they are two files and
        // a leftover would feed the next case.
        fs::remove(temp_ / "c/local/SCREEN.DAT");
        if (c.content) test::WriteBytes(temp_ / "c/local/screen.dat", c.content);
        const auto placement = ReadWindowPlacement(drives_, codePage_, config_, screen_);
        EXPECT_EQ(placement.CentreX, c.centreX) << (c.content ? c.content : "(none)");
        EXPECT_EQ(placement.CentreY, c.centreY) << (c.content ? c.content : "(none)");
        fs::remove(temp_ / "c/local/screen.dat");
    }
    test::WriteBytes(temp_ / "c/local/SCREEN.DAT", "10,2000,20,3000");
    const auto placement = ReadWindowPlacement(drives_, codePage_, config_, screen_);
    EXPECT_EQ(placement.Left, 10);
    EXPECT_EQ(placement.Width, 2000);
    EXPECT_EQ(placement.Top, 20);
    EXPECT_EQ(placement.Height, 3000);
}

TEST_F(StartupFilesTest, TreeDirIsCreatedWithTheCentralDriveOrRead) {
    // The first call finds no file, so it writes the drive of CentralPath and returns it.
    EXPECT_EQ(ReadTreeDir(drives_, codePage_, config_), "F:");
    EXPECT_EQ(test::ReadBytes(temp_ / "f/shared/TREEDIR.DAT"), "F:\r\n");

    // Once the file exists its first line wins over the drive in CentralPath, and later lines are
    // not used.
    test::WriteBytes(temp_ / "f/shared/TREEDIR.DAT", "G:\r\nignored\r\n");
    EXPECT_EQ(ReadTreeDir(drives_, codePage_, config_), "G:");

    // A central folder that is not there must raise an error and must not be created on the way.
    config_.CentralPath = "F:\\Unreachable\\Folder";
    EXPECT_THROW(ReadTreeDir(drives_, codePage_, config_), ComError);
    EXPECT_FALSE(fs::exists(temp_ / "f/Unreachable"));
}

TEST_F(StartupFilesTest, LastUserFileHoldsOneEmptyLine) {
    test::WriteBytes(temp_ / "c/local/LASTUSER.DAT", "someone else\r\n");
    WriteLastUser(drives_, codePage_, config_);
    EXPECT_EQ(test::ReadBytes(temp_ / "c/local/LASTUSER.DAT"), "\r\n");

    config_.LocalPath = "C:\\Missing";
    EXPECT_THROW(WriteLastUser(drives_, codePage_, config_), ComError);
}

TEST(ShellHelpers, CleanFieldText) {
    // The explicit length 5 keeps the zero byte in the string; such a text becomes wholly empty
    // and is not cut at the zero.
    const std::pair<std::string, std::string> cases[] = {
        {"   ", ""},
        {"  C:\\Data  ", "C:\\Data"},
        {std::string("ab\0cd", 5), ""},
        {"\tkeeps tabs\t", "\tkeeps tabs\t"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CleanFieldText(in), out);
}

TEST(ShellHelpers, MachineNameIsTheHostNameWithoutDomain) {
    // One byte less than the buffer is offered, so the zeroed last byte ends the string even if
    // the name is cut.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    std::string expected(host);
    expected = expected.substr(0, expected.find('.'));
    EXPECT_EQ(GetMachineName(), expected);
    EXPECT_EQ(GetMachineName().find('\0'), std::string::npos);
}

// Records where it is moved; -1 is a position no case expects, so a missing MoveTo shows up.
class FakeWindow : public WindowGeometry {
public:
    FakeWindow(float w, float h) : w_(w), h_(h) {}
    float WidthTwips() const override { return w_; }
    float HeightTwips() const override { return h_; }
    void MoveTo(float left, float top) override {
        left_ = left;
        top_ = top;
    }
    float w_, h_, left_ = -1, top_ = -1;
};

TEST(ShellHelpers, CentreWindowKeepsTheWindowNearTheArea) {
    struct Case {
        int32_t centreX, centreY;
        float left, top;
    };
    // Left is centreX minus half the width: 7500 - 2000 = 5500, and top is 5750 - 1500 = 4250. A
    // result that is too far negative becomes 0.
    const Case cases[] = {
        {1000, 5000, 0, 3500},     // 1000 - 2000 is below -200
        {1900, 1000, -100, 0},     // -100 is allowed; 1000 - 1500 is not
        {7500, 5750, 5500, 4250},
    };
    for (const auto& c : cases) {
        FakeWindow window(4000, 3000);
        WindowPlacement placement;
        placement.CentreX = c.centreX;
        placement.CentreY = c.centreY;
        CentreWindow(window, placement);
        EXPECT_EQ(window.left_, c.left);
        EXPECT_EQ(window.top_, c.top);
        EXPECT_EQ(window.w_, 4000);
    }
}

}  // namespace

}  // namespace cv
