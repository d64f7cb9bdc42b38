/*
 * Checks the translation of Windows paths to host paths and back. The fixture maps drive C to a
 * small tree in a temporary folder and gives unmapped letters and UNC paths roots of their own, so
 * each expected path shows which root was chosen. Case matching depends on what exists on disk,
 * which is why the tree is built before a path is looked up. The last test builds its map from
 * environment variables instead of the fixture.
 */
#include "platform/os/DriveMap.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv {

namespace {

class DriveMapTest : public ::testing::Test {
protected:
    DriveMapTest() : map_(temp_ / "default", temp_ / "unc") {
        std::filesystem::create_directories(temp_ / "c/Corvana/Central/data");
        test::WriteBytes(temp_ / "c/Corvana/Central/data/taldb.mdb", "x");
        map_.MapDrive('c', temp_ / "c");
    }
    // Must stay ahead of map_: members are initialized in declaration order, and map_ takes its
    // two roots from this folder.
    test::TempFolder temp_;
    DriveMap map_;
};

TEST_F(DriveMapTest, ExistingComponentsAreFoundWithoutRegardToCaseNewOnesKeepTheirCase) {
    EXPECT_EQ(map_.ToHost("C:\\CORVANA\\central\\DATA\\TALDB.MDB"), temp_ / "c/Corvana/Central/data/taldb.mdb");
    // Only the existing part takes its case from the disk: corvana becomes Corvana, while
    // NewFolder and New.Txt are not there and stay as written.
    EXPECT_EQ(map_.ToHost("c:\\corvana\\NewFolder\\New.Txt"), temp_ / "c/Corvana/NewFolder/New.Txt");
    EXPECT_EQ(map_.ToHost("C:\\Corvana\\.\\Central\\..\\Central/data"), temp_ / "c/Corvana/Central/data");
    EXPECT_EQ(map_.ToHost("C:\\"), temp_ / "c");
    EXPECT_EQ(map_.ToHost("C:"), temp_ / "c");
}

TEST_F(DriveMapTest, UnmappedLettersUncPathsAndHostPaths) {
    // A letter without a mapping becomes a lower-case folder under the default root.
    EXPECT_EQ(map_.ToHost("H:\\MANPATW3.CFG"), temp_ / "default/h/MANPATW3.CFG");
    // Unmapped, Z stands for the host's root folder, so BIN is matched against the real /usr/bin
    // of the machine running the test.
    EXPECT_EQ(map_.ToHost("Z:\\usr\\BIN"), "/usr/bin");
    EXPECT_EQ(map_.ToHost("\\\\Server\\Share\\x.mdb"), temp_ / "unc/Server/Share/x.mdb");
    EXPECT_EQ(map_.ToHost("/already/a/host/path"), "/already/a/host/path");
}

// Host paths are split like any other path: a configuration that joins a host folder with
// "\\name" names a file in that folder, never a file with a backslash in its name.
TEST_F(DriveMapTest, HostPathsAreSplitAtBothSeparators) {
    const std::string c = temp_ / "c";
    // Existing names still take their case from the disk after the split, so TALDB.MDB turns into
    // taldb.mdb. LASTUSER.DAT does not exist and keeps its capitals.
    const struct {
        std::string path;
        std::string host;
    } cases[] = {
        {c + "\\Corvana\\Central\\data\\TALDB.MDB", c + "/Corvana/Central/data/taldb.mdb"},
        {c + "/Corvana\\Central/data\\new.dat", c + "/Corvana/Central/data/new.dat"},
        {c + "\\Corvana\\Local\\LASTUSER.DAT", c + "/Corvana/Local/LASTUSER.DAT"},
        {"C:/Corvana/Central\\data/TALDB.MDB", c + "/Corvana/Central/data/taldb.mdb"},
        {c + "/Corvana/Central/data/taldb.mdb", c + "/Corvana/Central/data/taldb.mdb"},
    };
    for (const auto& x : cases) EXPECT_EQ(map_.ToHost(x.path), x.host) << x.path;
}

TEST_F(DriveMapTest, EmptyAndNulPathsNameNoFile) {
    EXPECT_EQ(map_.ToHost(""), "");
    // The NUL is appended as a char because a string literal converted to std::string would end at
    // it. A C file call would likewise stop there: the first path would then name the folder
    // Corvana instead of x.dat.
    for (const std::string& path : {std::string("C:\\Corvana") + '\0' + "\\x.dat", std::string("/tmp/a") + '\0' + "b",
                                    std::string(1, '\0')}) {
        try {
            map_.ToHost(path);
            ADD_FAILURE() << "mapped a path holding a NUL";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), err::kBadFileNameOrNumber);
        }
    }
}

TEST_F(DriveMapTest, ToWindowsPrefersTheDeepestDriveAndFallsBackToZ) {
    // D now lies inside C's tree, so Central/data fits both drives; the deeper one must win,
    // giving D:\\data rather than C:\\Corvana\\Central\\data.
    map_.MapDrive('D', temp_ / "c/Corvana/Central");
    EXPECT_EQ(map_.ToWindows(temp_ / "c/Corvana"), "C:\\Corvana");
    EXPECT_EQ(map_.ToWindows(temp_ / "c/Corvana/Central/data/"), "D:\\data");
    EXPECT_EQ(map_.ToWindows(temp_ / "c"), "C:\\");
    EXPECT_EQ(map_.ToWindows(temp_ / "default/q/x"), "Q:\\x");
    EXPECT_EQ(map_.ToWindows(temp_ / "unc/srv/share/f"), "\\\\srv\\share\\f");
    EXPECT_EQ(map_.ToWindows("/usr/lib/x"), "Z:\\usr\\lib\\x");
    EXPECT_EQ(map_.ToWindows("/"), "Z:\\");

    // With Z mapped elsewhere, no drive covers /usr any more. The path comes back unchanged, and
    // ToHost must accept that form so the round trip still holds.
    map_.MapDrive('Z', temp_ / "z");
    EXPECT_EQ(map_.ToWindows("/usr/lib/x"), "/usr/lib/x") << "not representable: kept as a host path";
    EXPECT_EQ(map_.ToHost(map_.ToWindows("/usr/lib/x")), "/usr/lib/x");
}

TEST(DriveMapEnvironment, ReadsDriveVariablesAndUncRoot) {
    test::TempFolder temp;
    test::EnvGuard drive("CV_DRIVE_Q", temp / "q");
    test::EnvGuard unc("CV_UNC_ROOT", temp / "net");
    test::EnvGuard data("XDG_DATA_HOME", temp / "data");
    const DriveMap map = DriveMap::FromEnvironment();
    EXPECT_EQ(map.ToHost("q:\\a"), temp / "q/a");
    EXPECT_EQ(map.ToHost("\\\\s\\h\\a"), temp / "net/s/h/a");
    // K gets no variable here, so it falls back to a folder under the data home.
    EXPECT_EQ(map.ToHost("K:\\a"), temp / "data/cvSQLBuilder2/drives/k/a");
    EXPECT_EQ(map.ToHost("Z:\\tmp"), "/tmp");
}

}  // namespace

}  // namespace cv
