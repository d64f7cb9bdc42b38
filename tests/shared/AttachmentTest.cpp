/*
 * Exercises the attachment list and the cabinet extraction behind it, using real cabinets made
 * with gcab in a temporary folder that stands in for drive C. Entries are added first and then
 * selected by file name or, when that is empty, by an index starting at 1. Expand takes the
 * selected entry's cabinet, unpacks it into a folder named after the entry and looks there for the
 * entry's FileName. The last two tests cover the command line built for EXTRACT and its
 * translation into cabextract arguments.
 */
#include "shared/Attachment.h"

#include "platform/ComError.h"
#include "platform/os/CommandLine.h"
#include "platform/os/OsTestSupport.h"
#include "platform/os/Process.h"
#include "platform/ui/ScriptedUi.h"
#include "shared/CabinetExtractor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace cv {
namespace {

namespace fs = std::filesystem;

class AttachmentTest : public ::testing::Test {
protected:
    AttachmentTest() : drives_(temp_ / "default", temp_ / "unc"), list_(drives_, ui_) {
        fs::create_directories(temp_ / "c");
        drives_.MapDrive('C', temp_ / "c");
    }

    // A real cabinet holding the given files (name -> content), made by gcab under C:\store.
    std::string MakeCabinet(const std::string& cabinetName, const std::vector<std::pair<std::string, std::string>>& files) {
        // With -n gcab stores the files without their folders, so drawing.dwg lies at the top of
        // the cabinet and unpacks straight into the target folder.
        std::vector<std::string> argv{"gcab", "-c", "-n", temp_ / ("c/store/" + cabinetName)};
        for (const auto& [name, content] : files) {
            test::WriteBytes(temp_ / ("source/" + name), content);
            argv.push_back(temp_ / ("source/" + name));
        }
        fs::create_directories(temp_ / "c/store");
        auto gcab = Process::Start(argv);
        // A tool that fails to start, runs longer than 30 seconds or ends with an error code stops
        // the test here, before a missing cabinet could be mistaken for a fault in Expand.
        if (!gcab || !gcab->Wait(std::chrono::seconds(30)) || gcab->ExitCode() != 0)
            throw std::runtime_error("gcab failed");
        return "C:\\store\\" + cabinetName;
    }

    test::TempFolder temp_;
    DriveMap drives_;
    ScriptedUi ui_;
    clsAttachment list_;
};

TEST_F(AttachmentTest, AddSetsCompressedFromTheFileName) {
    // Only the last extension counts, in any letter case: "e.cab.txt" is not compressed, and
    // neither is "cab", which has no dot.
    const struct {
        const char* fileName;
        bool compressed;
    } cases[] = {{"a.cab", true}, {"b.Zip", true}, {"c.CAB", true}, {"d.dwg", false}, {"noextension", false},
                 {"cab", false}, {"e.cab.txt", false}, {"", false}};
    int16_t count = 0;
    for (const auto& c : cases) {
        // Add returns the index of the new entry, so the expected value goes up by one per case.
        // The empty file name is accepted because the entry has a name.
        EXPECT_EQ(list_.Add("name", "C:\\x", c.fileName), ++count) << c.fileName;
        EXPECT_EQ(list_.Compressed("", count), c.compressed) << c.fileName;
        EXPECT_EQ(list_.ReadField("", count, "compressed"), c.compressed ? "True" : "False");
    }
    EXPECT_EQ(list_.Count(), count);
    EXPECT_FALSE(list_.Compressed("", 99));
    EXPECT_EQ(list_.ReadField("", 99, "COMPRESSED"), "");
}

TEST_F(AttachmentTest, AddRefusesBlankNamesAndRepeatedFileNames) {
    EXPECT_EQ(list_.Add("", "C:\\x.cab", "x.cab"), 0);
    EXPECT_EQ(list_.Error(), "Blank File");
    EXPECT_EQ(list_.Add("First", "C:\\x.cab", "x.cab"), 1);
    EXPECT_EQ(list_.Error(), "");
    // File names are compared without regard to case, so X.CAB clashes with x.cab even though name
    // and path differ.
    EXPECT_EQ(list_.Add("Other", "C:\\y.cab", "X.CAB"), 0);
    EXPECT_EQ(list_.Error(), "Exists");
    // A name equal to another entry's file name is not a clash: names and file names differ in kind.
    EXPECT_EQ(list_.Add("x.cab", "C:\\z.cab", "z.cab"), 2);
    EXPECT_EQ(list_.Add("", "", ""), 0);
    // The preceding Add failed, and this successful Delete clears the error text it left.
    EXPECT_TRUE(list_.Delete("z.cab", 0));
    EXPECT_EQ(list_.Error(), "");
    EXPECT_EQ(list_.Count(), 1);
}

TEST_F(AttachmentTest, DeleteMovesLaterEntriesDown) {
    list_.Add("One", "C:\\1", "one.dwg");
    list_.Add("Two", "C:\\2", "two.dwg");
    list_.Add("Three", "C:\\3", "three.dwg");
    // A file name takes precedence, so the index 77 is ignored. Three then moves from position 3
    // to 2, and any index a caller kept from before is out of date.
    EXPECT_TRUE(list_.Delete("TWO.DWG", 77));
    EXPECT_EQ(list_.Count(), 2);
    EXPECT_EQ(list_.AttachName(2), "Three");
    EXPECT_EQ(list_.AttachFileName("", 2), "three.dwg");
    EXPECT_FALSE(list_.Delete("", 3));
    EXPECT_EQ(list_.Error(), "Does not exist");
    // A name that is not found does not fall back to the index: entry 1 exists but stays.
    EXPECT_FALSE(list_.Delete("two.dwg", 1));
    EXPECT_FALSE(list_.Delete("", 0));
    EXPECT_TRUE(list_.Delete("", 1));
    EXPECT_EQ(list_.AttachName(1), "Three");
    EXPECT_EQ(list_.Error(), "");
}

TEST_F(AttachmentTest, FieldsReadAndWriteThroughTheSelectedEntry) {
    list_.Add("One", "C:\\1", "one.dwg");
    list_.Add("Two", "C:\\2", "two.dwg");

    list_.DwgNo("two.dwg", 500, "D-100");  // the name selects, the index is ignored
    list_.ShtNo("", 2, "3");
    list_.Revd("", 2, "B");
    list_.Title("", 2, "Pump");
    list_.Drgtype("", 2, "GA");
    list_.FileName("", 2, "pump.dwg");
    list_.ExtractedFile("", 2, "C:\\new\\2");
    // Each field is read back after all have been written, so a setter that stored into a
    // neighbouring field would show up here.
    EXPECT_EQ(list_.DwgNo("", 2), "D-100");
    EXPECT_EQ(list_.ShtNo("TWO.dwg", 1), "3");
    EXPECT_EQ(list_.Revd("", 2), "B");
    EXPECT_EQ(list_.Title("", 2), "Pump");
    EXPECT_EQ(list_.Drgtype("", 2), "GA");
    EXPECT_EQ(list_.FileName("", 2), "pump.dwg");
    EXPECT_EQ(list_.ExtractedFile("", 2), "C:\\new\\2");
    EXPECT_EQ(list_.ExpandedFile("", 2), "");
    EXPECT_EQ(list_.DwgNo("", 1), "");

    // Nothing selected: reads are empty, writes change nothing.
    list_.DwgNo("missing.dwg", 1, "X");
    list_.DwgNo("", 3, "X");
    EXPECT_EQ(list_.DwgNo("missing.dwg", 1), "");
    EXPECT_EQ(list_.DwgNo("", 1), "");
    EXPECT_EQ(list_.DwgNo("", 0), "");

    // Read-only and unknown field words.
    list_.WriteField("", 1, "AttachName", "Renamed");
    list_.WriteField("", 1, "COMPRESSED", "True");
    list_.WriteField("", 1, "NOSUCHFIELD", "x");
    EXPECT_EQ(list_.AttachName(1), "One");
    EXPECT_FALSE(list_.Compressed("", 1));
    EXPECT_EQ(list_.ReadField("", 1, "NOSUCHFIELD"), "");
    // Field words are matched in any letter case. AttachFileName can be written, unlike AttachName
    // above.
    list_.WriteField("", 1, "attachfilename", "renamed.dwg");
    EXPECT_EQ(list_.AttachName(0), "");
    EXPECT_EQ(list_.Title("renamed.dwg", 0), "");
    EXPECT_EQ(list_.AttachFileName("", 1), "renamed.dwg");
}

TEST_F(AttachmentTest, ApplicationsFormASetJoinedBySemicolons) {
    list_.Add("One", "C:\\1", "one.dwg");
    // Without applications the result is a list holding one empty string, not an empty list.
    EXPECT_EQ(list_.ReturnAttachNames("", 1), std::vector<std::string>{""});
    list_.AddApplication("one.dwg", 0, "CAD");
    list_.AddApplication("", 1, "CAD");
    // A repeat is recognised in any letter case and the first spelling is kept. Empty text is
    // ignored, so no stray semicolon appears.
    list_.AddApplication("", 1, "cad");
    list_.AddApplication("", 1, "");
    EXPECT_EQ(list_.Application("", 1), "CAD");
    list_.AddApplication("", 1, "VIEW");
    // Writing this field adds to the set instead of replacing it: "CAD;VIEW" becomes
    // "CAD;VIEW;Print".
    list_.WriteField("", 1, "application", "Print");
    EXPECT_EQ(list_.Application("ONE.DWG", 9), "CAD;VIEW;Print");
    EXPECT_EQ(list_.ReturnAttachNames("", 1), (std::vector<std::string>{"CAD", "VIEW", "Print"}));
    list_.AddApplication("", 2, "CAD");
    EXPECT_EQ(list_.Application("", 2), "");
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(AttachmentTest, CountStopsAtItsLargestValue) {
    // An empty file name never counts as a repeat, so the same call can fill the list up to 32767,
    // the largest 16-bit count.
    for (int i = 0; i < 32767; ++i) ASSERT_EQ(list_.Add("n", "", ""), i + 1);
    try {
        list_.Add("n", "", "");
        FAIL() << "no overflow";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 6);
    }
    // The refused entry leaves the list as it was; the count neither wraps nor grows.
    EXPECT_EQ(list_.Count(), 32767);
}

TEST_F(AttachmentTest, ExpandExtractsARealCabinet) {
    const std::string cabinet = MakeCabinet("doc1.cab", {{"drawing.dwg", "drawing bytes"}, {"notes.txt", "notes"}});
    // Blanks and shell characters in the name are plain characters of a folder name.
    const std::string name = "Doc 1; $(touch pwned)";
    list_.Add(name, cabinet, "Doc1.CAB");
    // Expand needs FileName to know which unpacked file to look for, so it is set first.
    list_.FileName("", 1, "drawing.dwg");

    ASSERT_TRUE(list_.Expand("doc1.cab", 0, "C:\\Expand\\"));
    EXPECT_EQ(list_.ExpandedFile("", 1), "C:\\Expand\\" + name + "\\drawing.dwg");
    const std::string folder = temp_ / ("c/Expand/" + name);
    EXPECT_EQ(test::ReadBytes(folder + "/drawing.dwg"), "drawing bytes");
    EXPECT_EQ(test::ReadBytes(folder + "/notes.txt"), "notes");
    // The cabinet itself is also placed in the folder, under the attachment's file name Doc1.CAB
    // and not under its stored name doc1.cab.
    EXPECT_TRUE(fs::exists(folder + "/Doc1.CAB"));
    EXPECT_FALSE(fs::exists(temp_ / "pwned"));

    // A second expansion replaces what the first left.
    test::WriteBytes(folder + "/drawing.dwg", "edited");
    ASSERT_TRUE(list_.Expand("", 1, "C:\\Expand\\"));
    EXPECT_EQ(test::ReadBytes(folder + "/drawing.dwg"), "drawing bytes");
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(AttachmentTest, ExpandFailsWithoutTheExpectedFile) {
    const std::string cabinet = MakeCabinet("doc2.cab", {{"drawing.dwg", "drawing bytes"}});
    list_.Add("Doc2", cabinet, "doc2.cab");
    list_.ExtractedFile("", 1, cabinet);
    EXPECT_FALSE(list_.Expand("", 1, "C:\\Expand\\"));  // no FileName to look for
    list_.FileName("", 1, "other.dwg");
    EXPECT_FALSE(list_.Expand("", 1, "C:\\Expand\\"));
    // After a failed expansion ExpandedFile stays empty, so it never points to a file that was not
    // found.
    EXPECT_EQ(list_.ExpandedFile("", 1), "");
    EXPECT_FALSE(list_.Expand("", 2, "C:\\Expand\\"));

    // A damaged cabinet expands to nothing.
    test::WriteBytes(temp_ / "c/store/bad.cab", "MSCF but not really");
    list_.Add("Bad", "C:\\store\\bad.cab", "bad.cab");
    list_.FileName("", 2, "drawing.dwg");
    EXPECT_FALSE(list_.Expand("", 2, "C:\\Expand\\"));
}

TEST_F(AttachmentTest, ExpandRunsNothingForWhatIsNoCabinetOrLeadsOutOfItsFolder) {
    const std::string cabinet = MakeCabinet("doc3.cab", {{"drawing.dwg", "drawing bytes"}});
    const struct {
        const char* name;
        std::string extracted;
        const char* fileName;
    } cases[] = {
        {"Zipped", "C:\\store\\doc3.zip", "doc3.zip"},  // compressed, but not a cabinet
        {"WrongExt", cabinet, "doc3.dwg"},              // not compressed
        {"Short", ".cab", "s.cab"},                     // too short to name a cabinet
        {"..", cabinet, "up.cab"},
        {"..\\..\\Escaped", cabinet, "esc.cab"},
        {"Sub", cabinet, "..\\..\\esc2.cab"},
        {"Drive", cabinet, "C:esc3.cab"},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Add has to accept each entry, which shows that the refusal comes from Expand. FileName
        // is set as well, so that a missing name cannot be the reason for it.
        ASSERT_GT(list_.Add(c.name, c.extracted, c.fileName), 0) << c.name;
        ++index;
        list_.FileName("", index, "drawing.dwg");
        EXPECT_FALSE(list_.Expand("", index, "C:\\Expand\\Deep\\")) << c.name;
    }
    EXPECT_FALSE(fs::exists(temp_ / "c/Expand"));
    EXPECT_FALSE(fs::exists(temp_ / "c/Escaped"));
}

TEST(CabinetExtractor, CommandLineGivesBackEveryPathExactly) {
    // The paths include blanks, a quote and trailing backslashes, the places where quoting can go
    // wrong. Each is used both as folder and as cabinet, since its position decides what follows
    // it on the line.
    const char* paths[] = {"C:\\Expand\\Doc 1\\", "C:\\a\"b\\", "C:\\x\\\\", "C:\\plain", "C:\\Doc\\x.cab"};
    for (const char* folder : paths)
        for (const char* cabinet : paths) {
            const std::string line = ExtractCommandLine(folder, cabinet);
            EXPECT_EQ(SplitCommandLine(line), (std::vector<std::string>{"EXTRACT", "/Y", "/L", folder, cabinet}))
                << line;
        }
    // A backslash just before the closing quote is doubled, otherwise it would escape the quote
    // and join the two arguments. Backslashes elsewhere stay single.
    EXPECT_EQ(ExtractCommandLine("C:\\E\\N\\", "C:\\E\\N\\a.cab"), "EXTRACT /Y /L \"C:\\E\\N\\\\\" \"C:\\E\\N\\a.cab\"");
}

TEST(CabinetExtractor, TranslatesOnlyTheFormsItUnderstands) {
    test::TempFolder temp;
    DriveMap drives(temp / "default", temp / "unc");
    drives.MapDrive('C', temp.Path());
    using Args = std::vector<std::string>;
    // /L becomes -d, and both C: paths become paths in the mapped folder. The "--" ends the
    // options, so what follows is taken as a file name.
    EXPECT_EQ(TranslateExtractArguments({"/Y", "/L", "C:\\out", "C:\\a.cab"}, drives),
              (Args{"cabextract", "-q", "-d", temp / "out", "--", temp / "a.cab"}));
    // A name starting with a dash comes back as an absolute path, so it cannot be read as an
    // option.
    EXPECT_EQ(TranslateExtractArguments({"/e", "-rf.cab"}, drives)->back().front(), '/');
    // A missing cabinet, an unknown switch, an extra file name, an empty folder and a repeated /L
    // each return no value, so nothing is guessed from a partly understood line.
    const Args refused[] = {{}, {"/Y"}, {"/L", "C:\\out"}, {"/Y", "/L"}, {"/A", "C:\\a.cab"},
                            {"C:\\a.cab", "file.txt"}, {"/L", "", "C:\\a.cab"}, {"/L", "x", "/L", "y", "a.cab"}};
    for (const auto& arguments : refused) EXPECT_FALSE(TranslateExtractArguments(arguments, drives));
    EXPECT_TRUE(IsCabinetExtractorName("extract.exe"));
    EXPECT_TRUE(IsCabinetExtractorName("EXTRACT"));
    // Only the bare program name is recognised; the same name with a folder in front is not.
    EXPECT_FALSE(IsCabinetExtractorName("C:\\Windows\\EXTRACT.EXE"));
}

}  // namespace
}  // namespace cv
