#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/ComError.h"
#include "platform/os/DriveMap.h"
#include "support/TempFolder.h"
#include "transfer/RejectFile.h"
#include "transfer/RejectList.h"

namespace cv {
namespace {

const std::string kHeader = RejectFile::HeaderLine();

// Loads a file of the given bytes: the error's description, or "" and the list.
std::string LoadError(const std::string& bytes, RejectList* loaded = nullptr) {
    testsupport::TempFolder folder;
    std::ofstream(folder.File("r.tsv"), std::ios::binary) << bytes;
    try {
        RejectList list = RejectList::Load(folder.File("r.tsv"));
        if (loaded) *loaded = list;
        return "";
    } catch (const ComError& error) {
        return error.Description();
    }
}

TEST(RejectList, ReadsWhatABuildWritesAndKeepsOnlyWhereTheRowWas) {
    RejectList list;
    // One line as the copy writes it, one as an editor saved it, and one whose refused memo is long.
    ASSERT_EQ(LoadError(kHeader + "TALDB\tNEWMAIN\tNEWMAIN\t4\tID=4\tDWGNO\treason\tx\\ty\t\\N\n" +
                            "PARTSDB\tPARTS\tPARTS-PARTS\t12\t\t\treason\r\n" +
                            "SCANDB\tNEWMAIN\tNEWMAIN-SCAN\t9\tID=9\t\treason\t" + std::string(3 << 20, 'm') + "\n",
                        &list),
              "");
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_TRUE(list.FileFound());
    // The main database's keys name one database; table names compare without regard to case.
    EXPECT_TRUE(list.Contains("MAINDB", "NewMain", 4));
    EXPECT_FALSE(list.Contains("ARCHDB", "NEWMAIN", 4));
    EXPECT_TRUE(list.Contains("PARTSDB", "PARTS", 12));
    EXPECT_TRUE(list.Contains("SCANDB", "NEWMAIN", 9));

    // A build that refused nothing writes the header alone; one that transferred nothing, no file.
    ASSERT_EQ(LoadError(kHeader, &list), "");
    EXPECT_EQ(list.Size(), 0u);
    testsupport::TempFolder folder;
    EXPECT_FALSE(RejectList::Load(folder.File("none.tsv")).FileFound());
}

TEST(RejectList, RefusesWhatIsNotARejectFile) {
    const std::string line = "TALDB\tNEWMAIN\tNEWMAIN\t";
    const struct {
        std::string bytes;
        const char* said;
    } cases[] = {
        {"", "it is empty"},
        {"Database\tSource table\n" + line + "1\t\t\t\n", "its first line is not the header a build writes"},
        // A large file without a line end: refused after the length of a header, not read whole.
        {std::string(8 << 20, 'x'), "its first line is not the header a build writes"},
        {kHeader + std::string(8 << 20, 'x'), "line 2 holds no row position in its first 64 KiB"},
        {kHeader + line + "first\t\t\t\n", "line 2 has no row position (a whole number from 1) in its fourth cell"},
        {kHeader + line + "0\t\t\t\n", "line 2 has no row position"},
        {kHeader + line + "-3\t\t\t\n", "line 2 has no row position"},
        {kHeader + line + "2\t\t\t\n" + line + "3\tkey\n", "line 3 has 5 cells, a refused row at least 7"},
        {kHeader + "\tNEWMAIN\tNEWMAIN\t3\t\t\t\n", "line 2 names no database or no table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 80));
        EXPECT_NE(LoadError(c.bytes).find(c.said), std::string::npos) << LoadError(c.bytes);
    }
    testsupport::TempFolder folder;
    EXPECT_THROW(RejectList::Load(folder.Str()), ComError);  // a folder is not a reject file
}

// The build and verify take the default reject file from this one function, however the login
// script names the embedded target.
TEST(RejectList, DefaultFileLiesBesideAnEmbeddedTargetHoweverItIsNamed) {
    DriveMap drives("/nonexistent/drives", "/nonexistent/unc");
    drives.MapDrive('C', "/srv/c");
    const struct {
        const char* login;
        std::string path;
    } cases[] = {
        {"Provider=SQLite;Data Source=C:\\builds\\b.db", "/srv/c/builds/b.db.rejects.tsv"},
        {"Provider=SQLite;Z:/tmp/builds/b.db", "/tmp/builds/b.db.rejects.tsv"},
        {"Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=127.0.0.1;Database=x", "cvsqlbuilder.rejects.tsv"},
        {"Provider=SQLOLEDB.1;Data Source=server;Initial Catalog=db", "cvsqlbuilder.rejects.tsv"},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultRejectFilePath(c.login, drives), c.path) << c.login;
}

}  // namespace
}  // namespace cv
