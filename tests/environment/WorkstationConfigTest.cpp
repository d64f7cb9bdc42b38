/*
 * Checks how a workstation finds, creates, reads and rewrites its configuration file. The
 * environment picks the disk and the number in the file's name, and a drive map turns that Windows
 * path into a file in a temporary folder. Tests write raw bytes there, call the reader or writer,
 * and compare the fields or the exact bytes afterwards. The file holds comma- or line-separated
 * values in a fixed order, so quoting and the number of values decide which field receives what.
 * Failures must raise a ComError and leave an existing file as it was.
 */
#include "environment/WorkstationConfigFile.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/OsTestSupport.h"
#include "platform/os/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace cv {

namespace {

namespace fs = std::filesystem;

// A workstation in a temporary folder: C: and H: are folders there, MANDISK and MANNUM unset.
class WorkstationConfigTest : public ::testing::Test {
protected:
    // Only C: and H: are mapped; other drives and unmapped host folders go through the two folders
    // given here, which are not created.
    WorkstationConfigTest() : drives_(temp_ / "default", temp_ / "unc") {
        fs::create_directories(temp_ / "c");
        fs::create_directories(temp_ / "h");
        drives_.MapDrive('C', temp_ / "c");
        drives_.MapDrive('H', temp_ / "h");
    }
    // Rebuilds the expected program folder from the running test binary, since the defaults depend
    // on where that binary lies.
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
    // An empty MANNUM counts as unset, while MANDISK is still H: from the guard above.
    test::EnvGuard noNum("MANNUM", "");
    EXPECT_EQ(WorkstationConfigPath(), "H:\\MANPATW.CFG");
}

TEST_F(WorkstationConfigTest, MissingFileIsCreatedWithTheDefaultsAndRead) {
    WorkstationConfig config;
    // Reading is not free of side effects: with no file present it writes the defaults first and
    // then reads them back.
    ASSERT_TRUE(ReadWorkstationConfig(drives_, codePage_, config));
    const std::string program = ExeFolderAsWindows();
    // The test binary lies under no mapped drive, so its folder appears under Z:.
    EXPECT_TRUE(program.starts_with("Z:\\")) << program;
    // Seven lines: local, central and data path, an empty fourth line, the temporary folder, D:
    // and the provider. The provider is stored with its hyphen but reported as ADOACCESS.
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
    // With the binary's own folder mapped, the program path is a bare drive root that already ends
    // in a backslash, unlike the other tests, where one has to be added before Central.
    drives_.MapDrive('P', exe.substr(0, exe.rfind('/')));
    EXPECT_EQ(ProgramPath(drives_), "P:\\");
    WorkstationConfig config;
    ASSERT_TRUE(ReadWorkstationConfig(drives_, codePage_, config));
    EXPECT_EQ(config.CentralPath, "P:\\Central") << "no doubled backslash after a drive root";
}

TEST_F(WorkstationConfigTest, FileOnAnotherDiskAndNumber) {
    test::EnvGuard disk("MANDISK", "H:");
    test::EnvGuard num("MANNUM", "3");
    // The quoted comma stays inside value two, but the third line splits into F:\Data and 2024,
    // and nothing is left for a provider in place seven. The lower-case file name must still be
    // found as MANPATW3.CFG.
    test::WriteBytes(temp_ / "h/manpatw3.cfg", "  H:\\Local\r\n\"F:\\Shared,2024\"\r\nF:\\Data,2024\r\n\r\n");
    WorkstationConfig config;
    ASSERT_TRUE(ReadWorkstationConfig(drives_, codePage_, config));
    EXPECT_EQ(config.LocalPath, "H:\\Local");
    EXPECT_EQ(config.CentralPath, "F:\\Shared,2024");
    EXPECT_EQ(config.DataPath, "F:\\Data");
    EXPECT_EQ(config.ProviderKind, "ACCESS") << "the unquoted comma shifted the values";
}

TEST_F(WorkstationConfigTest, ProviderKindFromLineSeven) {
    // The match is exact: lower case or a trailing space falls back to ACCESS, and both SQL
    // spellings give ADOSQL.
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
    // Four values are the least a file may hold: three fail here, while the four at the end of
    // this test, the last one empty, are read with ACCESS as the provider.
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
            // The message must hold the host path, not the C: path, so that the real file can be
            // found.
            EXPECT_NE(e.Description().find(temp_ / "c/MANPATW.CFG"), std::string::npos) << e.Description();
        }
        // A file that cannot be read must not be replaced by the defaults, which are for a missing
        // file only.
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
    // Line four has no parameter in the writer, so it must be carried over from the old file; the
    // values passed after the data path land on lines five to seven.
    test::WriteBytes(temp_ / "c/MANPATW.CFG", "a\r\nb\r\nc\r\nOTHER,PROGRAMS\r\ne\r\nf\r\ng\r\n");
    WriteWorkstationConfig(drives_, codePage_, "C:\\Local", "F:\\Central", "F:\\Data,2024", "C:\\Temp", "D:",
                           "ADO-ACCESS");
    // The old line four held a bare comma and would have read as two values. The rewrite quotes
    // it, as it does the data path, so that the provider is still the seventh value.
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

    // A character outside the code page and a line break inside a value are both refused before
    // the file changes, and no temporary file may stay behind.
    const std::string before = test::ReadBytes(temp_ / "c/MANPATW.CFG");
    EXPECT_THROW(WriteWorkstationConfig(drives_, codePage_, "C:\\中", "b", "c", "t", "D:", "ADO-ACCESS"), ComError);
    EXPECT_THROW(WriteWorkstationConfig(drives_, codePage_, "C:\\a\r\nb", "b", "c", "t", "D:", "ADO-ACCESS"),
                 ComError);
    EXPECT_EQ(test::ReadBytes(temp_ / "c/MANPATW.CFG"), before);
    EXPECT_EQ(test::CountLeftovers(temp_ / "c"), 0);
}

// A configuration shared by a symbolic link is rewritten through the link: the link stays, the file it
// leads to gets the new lines and keeps its mode.
TEST_F(WorkstationConfigTest, RewriteThroughASymbolicLinkKeepsTheLinkAndTheMode) {
    fs::create_directories(temp_ / "shared/deeper");
    // A relative link is resolved from the folder holding the link, here c. The chain goes from
    // MANPATW.CFG to link-to-c and on to c.cfg, so every step must be followed before writing.
    const struct {
        const char* name;
        std::string link;    // what C:\MANPATW.CFG holds
        std::string target;  // the file that must receive the lines
    } cases[] = {
        {"absolute", temp_ / "shared/a.cfg", temp_ / "shared/a.cfg"},
        {"relative", "../shared/deeper/b.cfg", temp_ / "shared/deeper/b.cfg"},
        {"chain", temp_ / "shared/link-to-c", temp_ / "shared/c.cfg"},
        {"not there yet", "../shared/d.cfg", temp_ / "shared/d.cfg"},
    };
    fs::create_symlink("c.cfg", temp_ / "shared/link-to-c");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the last case the link dangles: the writer must create its target, line four is empty
        // because there is nothing to carry over, and no earlier mode exists to compare.
        const bool existing = std::string(c.name) != "not there yet";
        if (existing) {
            test::WriteBytes(c.target, "a\r\nb\r\nc\r\nshared line\r\n");
            ::chmod(c.target.c_str(), 0640);
        }
        fs::remove(temp_ / "c/MANPATW.CFG");
        fs::create_symlink(c.link, temp_ / "c/MANPATW.CFG");
        WriteWorkstationConfig(drives_, codePage_, "C:\\L", "C:\\C", "C:\\C\\data", "C:\\T", "D:", "ADO-ACCESS");
        EXPECT_TRUE(fs::is_symlink(temp_ / "c/MANPATW.CFG"));
        // read_symlink returns the stored text unresolved, so this also fails if the link was
        // replaced by one that leads to the same file in another way.
        EXPECT_EQ(fs::read_symlink(temp_ / "c/MANPATW.CFG"), c.link);
        EXPECT_EQ(test::ReadBytes(c.target), std::string("C:\\L\r\nC:\\C\r\nC:\\C\\data\r\n") +
                                                 (existing ? "shared line" : "") + "\r\nC:\\T\r\nD:\r\nADO-ACCESS\r\n");
        struct stat st {};
        ASSERT_EQ(::stat(c.target.c_str(), &st), 0);
        if (existing) {
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        }
        EXPECT_EQ(test::CountLeftovers(temp_ / "shared"), 0);
        EXPECT_EQ(test::CountLeftovers(temp_ / "shared/deeper"), 0);
    }
}

// A pipe or a device in place of the configuration is refused with an error naming the file, at
// once: reading it would wait for a writer for ever or fill memory without end.
TEST_F(WorkstationConfigTest, PipesAndDevicesAreRefusedWithoutBeingRead) {
    const std::string path = temp_ / "c/MANPATW.CFG";
    // ASSERT_EQ returns from the function around it, which must be void; here that ends only the
    // lambda. /dev/null would read as an empty file and give kInputPastEnd, so kPathFileAccess
    // shows that the kind of file was checked first.
    const std::function<void()> makers[] = {
        [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
        [&] { fs::create_symlink("/dev/zero", path); },
        [&] { fs::create_symlink("/dev/null", path); },
    };
    for (const auto& make : makers) {
        // Removes the pipe or the link itself, never the device a link leads to; on the first pass
        // there is nothing to remove.
        fs::remove(path);
        make();
        WorkstationConfig config;
        try {
            ReadWorkstationConfig(drives_, codePage_, config);
            ADD_FAILURE() << "read a configuration that is no regular file";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), err::kPathFileAccess);
            EXPECT_NE(e.Description().find(path), std::string::npos) << e.Description();
            EXPECT_NE(e.Description().find("not a regular file"), std::string::npos) << e.Description();
        }
    }
}

TEST_F(WorkstationConfigTest, RewriteWithoutAnExistingFileWritesAnEmptyLineFour) {
    // The writer takes its file name from the environment just as the reader does, hence
    // MANPATW7.CFG.
    test::EnvGuard num("MANNUM", "7");
    WriteWorkstationConfig(drives_, codePage_, "C:\\CvTemp", "C:\\CvTemp", "C:\\CvTemp\\data", "C:\\CvTemp\\TEMP",
                           "D:", "ADO-ACCESS");
    EXPECT_EQ(test::ReadBytes(temp_ / "c/MANPATW7.CFG"),
              "C:\\CvTemp\r\nC:\\CvTemp\r\nC:\\CvTemp\\data\r\n\r\nC:\\CvTemp\\TEMP\r\nD:\r\nADO-ACCESS\r\n");
}

}  // namespace

}  // namespace cv
