/*
 * Pins down the text of one error log entry and the conditions under which WriteErrorLog appends
 * it to ErrorLog.txt. The first test formats a line directly with ErrorLogLine from a fixed time.
 * The others use a fixture that maps F: and C: onto folders in a temporary directory, pass
 * WriteErrorLog a central folder, and then read the log or look for it on the host. A log that
 * cannot be written must cost the caller neither an exception nor a wait.
 */
#include "dbaccess/ErrorLog.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/OsTestSupport.h"
#include "platform/os/SystemInfo.h"
#include "support/PipeInTheWay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace cv {

namespace {

namespace fs = std::filesystem;

class ErrorLogTest : public ::testing::Test {
protected:
    // drives_ is built from paths inside temp_, so temp_ has to stay declared before it; members
    // are constructed in declaration order.
    ErrorLogTest() : drives_(temp_ / "default", temp_ / "unc") {
        fs::create_directories(temp_ / "f/central");
        fs::create_directories(temp_ / "c");
        drives_.MapDrive('F', temp_ / "f");
        drives_.MapDrive('C', temp_ / "c");
    }
    std::string Log() const { return test::ReadBytes(temp_ / "f/central/ErrorLog.txt"); }
    test::TempFolder temp_;
    DriveMap drives_;
    CodePage codePage_;
};

TEST(ErrorLogLine, FieldsInApostrophesSeparatedByCommas) {
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 14;
    when.tm_min = 7;
    when.tm_sec = 9;
    // -1 lets mktime work out daylight saving itself, so 14:07 stays 14:07 in whatever time zone
    // the test runs. Months count from 0, hence tm_mon 2 prints as 03, after the day.
    when.tm_isdst = -1;
    const std::time_t time = std::mktime(&when);
    const ComError error(err::kNoTable, "The table's gone");
    EXPECT_EQ(ErrorLogLine(time, "WS-07", "cvDBFunctions.DoesTableExist", &error, "Checking for table X in MAIN"),
              "'05/03/24 14:07:09','WS-07','cvDBFunctions.DoesTableExist','Checking for table X in MAIN',"
              "'-2147217865','The table's gone'");
    // With no error the entry still has six fields: empty ones keep their apostrophes, and the
    // number and text become 0 and 'Not an error'.
    EXPECT_EQ(ErrorLogLine(time, "", "OpenDBTable", nullptr, ""),
              "'05/03/24 14:07:09','','OpenDBTable','','0','Not an error'");
}

TEST_F(ErrorLogTest, EntriesAreAppendedOneLineEach) {
    const ComError error(err::kItemNotFound, "Item cannot be found in the collection");
    WriteErrorLog(drives_, codePage_, "F:\\Central", "fnDoesFieldExist", &error, "Resuming next");
    WriteErrorLog(drives_, codePage_, " F:\\Central ", "fnSaveProvider", nullptr, "Couldn't save provider file – ß");
    // The pattern has to match the whole file, so a stray extra line fails too. \x96 and \xDF are
    // the single code page bytes for the dash and the ß passed in above.
    const std::regex entry(
        "'\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d','" + ComputerName() +
        "','fnDoesFieldExist','Resuming next','3265','Item cannot be found in the collection'\r\n"
        "'\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d','[^']*','fnSaveProvider','Couldn't save provider file \x96 \xDF',"
        "'0','Not an error'\r\n");
    EXPECT_TRUE(std::regex_match(Log(), entry)) << Log();
}

TEST_F(ErrorLogTest, NothingIsWrittenForTheLocalDriveOrNoCentralFolder) {
    for (const char* central : {"c:", "  C:  ", "", "   "}) {
        WriteErrorLog(drives_, codePage_, central, "OpenDBTable", nullptr, "");
    }
    EXPECT_FALSE(fs::exists(temp_ / "c/ErrorLog.txt"));
    EXPECT_TRUE(fs::is_empty(temp_ / "c"));
}

TEST_F(ErrorLogTest, FailuresNeverReachTheCaller) {
    EXPECT_NO_THROW(WriteErrorLog(drives_, codePage_, "F:\\Missing\\Folder", "OpenDBTable", nullptr, ""));
    fs::create_directories(temp_ / "f/central/ErrorLog.txt");  // a folder in the way
    EXPECT_NO_THROW(WriteErrorLog(drives_, codePage_, "F:\\Central", "OpenDBTable", nullptr, ""));
    // The missing central folder must not be created just to hold a log.
    EXPECT_FALSE(fs::exists(temp_ / "f/Missing"));
}

// A pipe in the log's place would hold the program in its open until something read it.
TEST_F(ErrorLogTest, APipeInPlaceOfTheLogIsLeftAloneAtOnce) {
    const testsupport::PipeInTheWay pipe(temp_ / "f/central/ErrorLog.txt");
    EXPECT_TRUE(pipe.Done([&] { WriteErrorLog(drives_, codePage_, "F:\\Central", "OpenDBTable", nullptr, ""); }));
    EXPECT_TRUE(pipe.StillAPipe());
}

}  // namespace

}  // namespace cv
