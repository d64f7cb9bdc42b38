#include "environment/WorkstationConfigFile.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/OsTestSupport.h"
#include "platform/os/SystemInfo.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv {

namespace {

namespace fs = std::filesystem;

// A workstation in a temporary folder: C: and H: are folders there, MANDISK and MANNUM unset.
class WorkstationConfigTest : public ::testing::Test {
protected:
    WorkstationConfigTest() : drives_(temp_ / "default", temp_ / "unc") {
        fs::create_directories(temp_ / "c");
        fs::create_directories(temp_ / "h");
        drives_.MapDrive('C', temp_ / "c");
        drives_.MapDrive('H', temp_ / "h");
    }
    std::string ExeFolderAsWindows() const {
        const std::string exe = ExecutablePath();
        return drives_.ToWindows(exe.substr(0, exe.rfind('/')));
    }
    test::TempFolder temp_;
    DriveMap drives_;
    CodePage codePage_;
    test::EnvGuard disk_{"MANDISK", std::nullopt};
    test::EnvGuard num_{"MANNUM", std::nullopt};
};

TEST_F(WorkstationConfigTest, PathFollowsTheEnvironmentAtTheMomentOfUse) {
    EXPECT_EQ(WorkstationConfigPath(), "C:\\MANPATW.CFG");
    test::EnvGuard disk("MANDISK", "H:");
    test::EnvGuard num("MANNUM", "3");
    EXPECT_EQ(WorkstationConfigPath(), "H:\\MANPATW3.CFG");
    test::EnvGuard noNum("MANNUM", "");
    EXPECT_EQ(WorkstationConfigPath(), "H:\\MANPATW.CFG");
}

TEST_F(WorkstationConfigTest, MissingFileIsCreatedWithTheDefaultsAndRead) {
    WorkstationConfig config;
    ASSERT_TRUE(ReadWorkstationConfig(drives_, codePage_, config));
    const std::string program = ExeFolderAsWindows();
    EXPECT_TRUE(program.starts_with("Z:\\")) << program;
    EXPECT_EQ(test::ReadBytes(temp_ / "c/MANPATW.CFG"),
              program + "\r\n" + program + "\\Central\r\n" + program + "\\Central\\data\r\n\r\n" + program +
                  "\\TEMP\r\nD:\r\nADO-ACCESS\r\n");
    EXPECT_EQ(config.LocalPath, program);
    EXPECT_EQ(config.CentralPath, program + "\\Central");
    EXPECT_EQ(config.DataPath, program + "\\Central\\data");
    EXPECT_EQ(config.ProgramPath, program);
    EXPECT_EQ(config.ProviderKind, "ADOACCESS");
}

TEST_F(WorkstationConfigTest, ProgramPathIsUnderAMappedDriveWhenOneHoldsIt) {
    const std::string exe = ExecutablePath();
    drives_.MapDrive('P', exe.substr(0, exe.rfind('/')));
    EXPECT_EQ(ProgramPath(drives_), "P:\\");
    WorkstationConfig config;
    ASSERT_TRUE(ReadWorkstationConfig(drives_, codePage_, config));
    EXPECT_EQ(config.CentralPath, "P:\\Central") << "no doubled backslash after a drive root";
}

TEST_F(WorkstationConfigTest, FileOnAnotherDiskAndNumber) {
    test::EnvGuard disk("MANDISK", "H:");
    test::EnvGuard num("MANNUM", "3");
    test::WriteBytes(temp_ / "h/manpatw3.cfg", "  H:\\Local\r\n\"F:\\Shared,2024\"\r\nF:\\Data,2024\r\n\r\n");
    WorkstationConfig config;
    ASSERT_TRUE(ReadWorkstationConfig(drives_, codePage_, config));
    EXPECT_EQ(config.LocalPath, "H:\\Local");
    EXPECT_EQ(config.CentralPath, "F:\\Shared,2024");
    EXPECT_EQ(config.DataPath, "F:\\Data");
    EXPECT_EQ(config.ProviderKind, "ACCESS") << "the unquoted comma shifted the values";
}

TEST_F(WorkstationConfigTest, ProviderKindFromLineSeven) {
    const std::pair<const char*, const char*> cases[] = {
        {"ADO-ACCESS", "ADOACCESS"}, {"ADOACCESS", "ADOACCESS"}, {"ADO-SQL", "ADOSQL"},
        {"ADO-SQLSERVER", "ADOSQL"}, {"ado-access", "ACCESS"},   {"", "ACCESS"},
        {"ADO-ACCESS ", "ACCESS"},
    };
    for (const auto& [line, kind] : cases) EXPECT_EQ(ProviderKindFor(line), kind) << line;

    test::WriteBytes(temp_ / "c/MANPATW.CFG", "L\r\nC\r\nD\r\n\r\nT\r\nR\r\nADO-SQLSERVER\r\n");
    WorkstationConfig config;
    ASSERT_TRUE(ReadWorkstationConfig(drives_, codePage_, config));
    EXPECT_EQ(config.ProviderKind, "ADOSQL");
}

TEST_F(WorkstationConfigTest, BadFilesRaiseAnErrorNamingTheFileAndAreLeftAlone) {
    struct Case {
        std::string bytes;
        int32_t number;
    };
    const Case cases[] = {
        {"L\r\nC\r\nD\r\n", err::kInputPastEnd},  // three values
        {"", err::kInputPastEnd},
        {"L\x81\r\nC\r\nD\r\n\r\n", err::kInvalidCall},  // not valid in the code page
    };
    for (const auto& c : cases) {
        test::WriteBytes(temp_ / "c/MANPATW.CFG", c.bytes);
        WorkstationConfig config;
        try {
            ReadWorkstationConfig(drives_, codePage_, config);
            ADD_FAILURE() << "expected an error for " << c.bytes;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), c.number);
            EXPECT_NE(e.Description().find(temp_ / "c/MANPATW.CFG"), std::string::npos) << e.Description();
        }
        EXPECT_EQ(test::ReadBytes(temp_ / "c/MANPATW.CFG"), c.bytes);
    }
    test::WriteBytes(temp_ / "c/MANPATW.CFG", "L\r\nC\r\nD\r\n\r\n");
    WorkstationConfig config;
    ASSERT_TRUE(ReadWorkstationConfig(drives_, codePage_, config));
    EXPECT_EQ(config.ProviderKind, "ACCESS");
}

TEST_F(WorkstationConfigTest, UnwritableDiskRaisesAnError) {
    test::EnvGuard disk("MANDISK", "Q:");  // a drive whose folder does not exist
    WorkstationConfig config;
    try {
        ReadWorkstationConfig(drives_, codePage_, config);
        FAIL() << "expected an error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), err::kPathNotFound);
        EXPECT_NE(e.Description().find("MANPATW.CFG"), std::string::npos);
    }
}

TEST_F(WorkstationConfigTest, RewriteKeepsLineFourQuotesCommasAndRefusesWhatCannotBeRead) {
    test::WriteBytes(temp_ / "c/MANPATW.CFG", "a\r\nb\r\nc\r\nOTHER,PROGRAMS\r\ne\r\nf\r\ng\r\n");
    WriteWorkstationConfig(drives_, codePage_, "C:\\Local", "F:\\Central", "F:\\Data,2024", "C:\\Temp", "D:",
                           "ADO-ACCESS");
    EXPECT_EQ(test::ReadBytes(temp_ / "c/MANPATW.CFG"),
              "C:\\Local\r\nF:\\Central\r\n\"F:\\Data,2024\"\r\n\"OTHER,PROGRAMS\"\r\nC:\\Temp\r\nD:\r\nADO-ACCESS\r\n");
    WorkstationConfig config;
    ASSERT_TRUE(ReadWorkstationConfig(drives_, codePage_, config));
    EXPECT_EQ(config.DataPath, "F:\\Data,2024");
    EXPECT_EQ(config.ProviderKind, "ADOACCESS");

    // A plain line 4 is kept as it is.
    test::WriteBytes(temp_ / "c/MANPATW.CFG", "a\r\nb\r\nc\r\nkept\r\n");
    WriteWorkstationConfig(drives_, codePage_, "l", "c", "d", "t", "D:", "ADO-SQL");
    EXPECT_EQ(test::ReadBytes(temp_ / "c/MANPATW.CFG"), "l\r\nc\r\nd\r\nkept\r\nt\r\nD:\r\nADO-SQL\r\n");

    const std::string before = test::ReadBytes(temp_ / "c/MANPATW.CFG");
    EXPECT_THROW(WriteWorkstationConfig(drives_, codePage_, "C:\\中", "b", "c", "t", "D:", "ADO-ACCESS"), ComError);
    EXPECT_THROW(WriteWorkstationConfig(drives_, codePage_, "C:\\a\r\nb", "b", "c", "t", "D:", "ADO-ACCESS"),
                 ComError);
    EXPECT_EQ(test::ReadBytes(temp_ / "c/MANPATW.CFG"), before);
    EXPECT_EQ(test::CountLeftovers(temp_ / "c"), 0);
}

TEST_F(WorkstationConfigTest, RewriteWithoutAnExistingFileWritesAnEmptyLineFour) {
    test::EnvGuard num("MANNUM", "7");
    WriteWorkstationConfig(drives_, codePage_, "C:\\CvTemp", "C:\\CvTemp", "C:\\CvTemp\\data", "C:\\CvTemp\\TEMP",
                           "D:", "ADO-ACCESS");
    EXPECT_EQ(test::ReadBytes(temp_ / "c/MANPATW7.CFG"),
              "C:\\CvTemp\r\nC:\\CvTemp\r\nC:\\CvTemp\\data\r\n\r\nC:\\CvTemp\\TEMP\r\nD:\r\nADO-ACCESS\r\n");
}

}  // namespace

}  // namespace cv
