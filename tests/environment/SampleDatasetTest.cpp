/*
 * Checks the sample data set from outside and from inside. One test runs the command line twice
 * with the same row count and compares the written files byte by byte. The other builds a data set
 * in process with an awkward password, opens its main database through the ADO layer and scans the
 * rows, collecting a label for each special value it meets. The collected labels must match the
 * expected set exactly.
 */
#include "sample/SampleDataset.h"

#include "TempFolder.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/variant/Conversions.h"
#include "sample/SampleTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace cv {
namespace {

namespace fs = std::filesystem;

// Returns the exit code of the command, or -1 when it did not exit normally, for example when a
// signal ended it. The text goes through the shell unquoted, so a blank in a path would split it
// into two arguments. Error output is dropped.
int RunCli(const std::string& arguments) {
    const int status = std::system((std::string(CV_CLI_PATH) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SampleDataset, CommandWritesTheSameInstallationForTheSameRows) {
    testing::TempFolder root;
    const std::string first = root.Str() + "/one", second = root.Str() + "/two";
    ASSERT_EQ(RunCli("sample-dataset " + first + " --rows 5"), 0);
    ASSERT_EQ(RunCli("sample-dataset " + second + " --rows 5"), 0);
    const char* files[] = {"MANPATW.CFG", "Corvana/Local/Provider.Cfg", "Corvana/Local/SCREEN.DAT",
                           "Corvana/Local/DESKTOP2000.MDB", "Corvana/Central/TREEDIR.DAT",
                           "Corvana/Central/data/ARCHDB.MDB", "Corvana/Central/data/SCANDB.MDB",
                           "Corvana/Central/data/TALPART.MDB", "Corvana/Central/data/TALLOG.MDB",
                           "Corvana/Central/data/Nimbo.mdb", "Corvana/Central/data/TALDB.MDB"};
    for (const char* file : files) {
        // Existence is asserted for TALDB.MDB too, before the comparison skips it.
        ASSERT_TRUE(fs::exists(fs::path(first) / file)) << file;
        // TALDB.MDB differs only in the salt of its password hash.
        if (std::string(file).ends_with("TALDB.MDB")) continue;
        EXPECT_EQ(root.Read(std::string("one/") + file), root.Read(std::string("two/") + file)) << file;
    }
    EXPECT_EQ(root.Read("one/MANPATW.CFG"),
              "C:\\Corvana\\Local\r\nC:\\Corvana\\Central\r\nC:\\Corvana\\Central\\data\r\n\r\nC:\\Corvana\\TEMP\r\nD:\r\n"
              "ADO-ACCESS\r\n");
}

TEST(SampleDataset, MainDatabaseHoldsTheAwkwardValuesAndNeedsThePassword) {
    testing::TempFolder root;
    // The password holds a semicolon and an apostrophe, both of which have a meaning in a
    // connection string. It can be given below because the value is enclosed in double quotes.
    sample::WriteSampleDataset(root.Str(), 60, Secret("pw;'x"));
    const std::string taldb = root.Str() + "/Corvana/Central/data/TALDB.MDB";

    ado::Connection refused;
    refused.SetProvider("Microsoft.Jet.OLEDB.4.0");
    // Without the password the opening itself must throw, not a later query.
    EXPECT_THROW(refused.Open(taldb), ComError);

    ado::Connection main;
    main.SetProvider("Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=\"pw;'x\"");
    main.Open(taldb);

    std::set<std::string> seen;
    ado::Recordset rows;
    rows.Open("SELECT * FROM [NEWMAIN]", main);
    int count = 0;
    for (; !rows.Eof(); rows.MoveNext(), ++count) {
        auto& f = rows.Fields();
        const Variant title = f.Item("TITLE").Value();
        if (title.IsNull()) seen.insert("null text");
        else if (title.CStr().empty()) seen.insert("empty text");
        else if (title.CStr().find('\'') != std::string::npos) seen.insert("apostrophe");
        else if (title.CStr().find("Ærø") != std::string::npos) seen.insert("non-ascii");
        // Tested apart from the chain above, because a title of full size may also hold an
        // apostrophe or a non-ASCII letter. The size is counted in characters: in UTF-8 a title of
        // 255 characters can take more than 255 bytes.
        if (!title.IsNull() && sample::CharacterCount(title.CStr()) == 255) seen.insert("full size");
        const Variant date = f.Item("DOCDATE").Value();
        if (!date.IsNull() && date.CDbl() == DateSerial(1000, 1, 1)) seen.insert("year 1000");
        // Zero is a real date in the automation date format, 30 December 1899, and must stay
        // distinct from Null.
        if (!date.IsNull() && date.CDbl() == 0.0) seen.insert("zero date");
        // Both bounds are exclusive, so the row dated 1 January 1000 cannot earn this label as
        // well. SQL Server's datetime type begins at 1753.
        if (!date.IsNull() && date.CDbl() < DateSerial(1753, 1, 1) && date.CDbl() > DateSerial(1000, 1, 1))
            seen.insert("before 1753");
        if (f.Item("SHEETNO").Value().CStr().empty()) seen.insert("empty sheetno");
        if (f.Item("REVDESCRIPTION").Value().CStr().empty()) seen.insert("empty revdescription");
        // Null is ruled out before the text is taken. The length is in bytes.
        if (f.Item("NOTES").Value().IsNull() ? false : f.Item("NOTES").Value().CStr().size() >= 70000)
            seen.insert("long memo");
    }
    EXPECT_EQ(count, 60);
    // Comparing whole sets makes a missing kind of value fail by name in the test output.
    EXPECT_EQ(seen, (std::set<std::string>{"null text", "empty text", "apostrophe", "non-ascii", "full size",
                                           "year 1000", "zero date", "before 1753", "empty sheetno",
                                           "empty revdescription", "long memo"}));

    ado::Recordset empty;
    empty.Open("SELECT * FROM [CHECKTBL]", main);
    EXPECT_TRUE(empty.Eof());
    ado::Recordset markers;
    // COUNT yields one row even when nothing matches, so the field can be read without testing
    // Eof.
    markers.Open("SELECT COUNT(*) AS N FROM [FOLDERTBL] WHERE [CDBSOURCE] = '' OR [CDBSOURCE] IS NULL", main);
    EXPECT_GT(markers.Fields().Item("N").Value().CLng(), 0);
}

}  // namespace
}  // namespace cv
