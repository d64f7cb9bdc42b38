/*
 * Drives the window model's commands and its settings file through a fixture that records message
 * boxes and clipboard texts instead of showing them. The login script box is the state most tests
 * share: saving writes it to C:\sqlset.ini, loading replaces it from that file's first line, and a
 * refused load must leave it as it was. Tests therefore put a marker text in the box before
 * loading, then compare the box, the command's result and the number of boxes shown. HostPath
 * turns the program's C: path into the real file, which the tests prepare or inspect directly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "builder/BuilderTestSupport.h"
#include "builder/LoginScript.h"
#include "platform/os/OsTestSupport.h"
#include "support/CreatedFileModes.h"

namespace cv::builder {
namespace {

using test::ReadBytes;
using test::WindowFixture;

TEST(LoginScript, DefaultNamesTheLocalInstanceAndConnectsWithoutBlanksOrLineEnds) {
    EXPECT_EQ(DefaultLoginScript(),
              "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Ru2ROred;Data Source=localhost\r\n");
    // Blanks and line ends go only from the two ends of the text; the space inside "Data Source"
    // stays.
    EXPECT_EQ(ConnectionText("  Provider=SQLite;Data Source=x.db \r\n"), "Provider=SQLite;Data Source=x.db");
    EXPECT_EQ(ConnectionText(" \r\n "), "");
}

TEST(WindowModel, StartsInItsInitialStateAndTellsObserversOfEdits) {
    WindowFixture f;
    auto& w = *f.window;
    EXPECT_EQ(w.LoginScriptBox(), DefaultLoginScript());
    EXPECT_FALSE(w.ClearDestinationTable());
    EXPECT_EQ(w.HistoryRows().DataRows(), 0);
    EXPECT_EQ(w.Login().user, "cvSuper");

    // The recorder turns each notification into a line of text, so one comparison checks the kind,
    // the arguments and the order of the events together.
    struct Recorder : WindowObserver {
        std::vector<std::string> events;
        void SelectionChanged(int row, int column) override { events.push_back("tick " + std::to_string(row) + "," + std::to_string(column)); }
        void HistoryChanged(HistoryChange, const HistoryRow& row) override { events.push_back("history " + row.cells[1]); }
        void LoginScriptChanged(const std::string& text) override { events.push_back("login " + text); }
        void ClearDestinationChanged(bool ticked) override { events.push_back(ticked ? "clear on" : "clear off"); }
    } recorder;
    w.AddObserver(recorder);
    w.SetTick(2, kColCreate, false);
    w.SetLoginScriptBox("Provider=SQLite;Data Source=a.db");
    w.SetClearDestination(true);
    // This row is added through the grid and not through a setter of the window, yet the window's
    // observers must still hear of it.
    w.History().AddRow("TALDB", "NEWMAIN", "Starting Transfer", "");
    // The observer leaves before the last edit, so a "clear off" in the list would show that
    // removal had not worked.
    w.RemoveObserver(recorder);
    w.SetClearDestination(false);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"tick 2,0", "login Provider=SQLite;Data Source=a.db", "clear on",
                                                         "history NEWMAIN"}));
    EXPECT_TRUE(w.HistoryRows().Row(1).cells[0] == "TALDB");
}

TEST(WindowModel, PrepareForScanUpdateLeavesOnlyScanTransferTicked) {
    WindowFixture f;
    auto& w = *f.window;
    // Both ticks start opposite to what a careless reset would leave: the success tick must
    // survive the command, and the scan transfer tick must be set by it, not just kept.
    w.SetTick(1, kColCreateSuccess, true);
    w.SetTick(3, kColTransfer, false);
    EXPECT_EQ(w.PrepareForScanUpdate(), CommandResult::Done);
    for (int r = 1; r <= 7; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FALSE(w.Selections().Ticked(r, kColCreate));
        EXPECT_EQ(w.Selections().Ticked(r, kColTransfer), r == 3);
        EXPECT_EQ(w.Selections().Ticked(r, kColCreateSuccess), r == 1);
    }
    EXPECT_TRUE(f.ui.Boxes().empty());
}

TEST(WindowModel, CopyToClipboardPutsTheUntrimmedTextThereOrSaysThereIsNone) {
    WindowFixture f;
    EXPECT_EQ(f.window->CopyToClipboard(), CommandResult::Done);
    ASSERT_EQ(f.ui.ClipboardTexts().size(), 1u);
    // The clipboard gets the box text with its closing line end, unlike the text used for
    // connecting, which is trimmed.
    EXPECT_EQ(f.ui.ClipboardTexts()[0], DefaultLoginScript());
    ASSERT_EQ(f.ui.Boxes().size(), 1u);
    EXPECT_EQ(f.ui.Boxes()[0].text, "Login Script Copied to clipboard");
    EXPECT_EQ(f.ui.Boxes()[0].title, "CV SQL Builder");
    EXPECT_EQ(f.ui.Boxes()[0].icon, MsgIcon::Information);

    f.ui.SetClipboardAvailable(false);
    EXPECT_EQ(f.window->CopyToClipboard(), CommandResult::Failed);
    ASSERT_EQ(f.ui.Boxes().size(), 2u);
    EXPECT_NE(f.ui.Boxes()[1].text.find("no clipboard"), std::string::npos);
    // The failed copy adds no clipboard text, so the count stays at the one from the first call.
    EXPECT_EQ(f.ui.ClipboardTexts().size(), 1u);
}

TEST(SettingsFile, SavedDefaultLoadsBackWithoutItsLineEnd) {
    WindowFixture f;
    auto& w = *f.window;
    ASSERT_EQ(w.SaveSettings(), CommandResult::Done);
    const std::string file = f.HostPath("C:\\sqlset.ini");
    // Saving adds its own line end even when the text already has one, so the default script is
    // followed by an empty second line in the file.
    EXPECT_EQ(ReadBytes(file), DefaultLoginScript() + "\r\n");

    w.SetLoginScriptBox("something else");
    ASSERT_EQ(w.LoadSettings(), CommandResult::Done);
    // Loading takes the first line without its line end, so the default comes back two characters
    // shorter, without its CR and LF.
    const std::string withoutLineEnd = DefaultLoginScript().substr(0, DefaultLoginScript().size() - 2);
    EXPECT_EQ(w.LoginScriptBox(), withoutLineEnd);
    EXPECT_TRUE(f.ui.Boxes().empty());
}

TEST(SettingsFile, KeepsSpacesAndWritesTheAnsiCodePage) {
    WindowFixture f;
    auto& w = *f.window;
    w.SetLoginScriptBox("  Provider=SQLite;Data Source=C:\\Daten\\Zürich.db ");
    ASSERT_EQ(w.SaveSettings(), CommandResult::Done);
    const std::string bytes = ReadBytes(f.HostPath("C:\\sqlset.ini"));
    // The box holds UTF-8, where the u-umlaut takes two bytes; in the file it must be the single
    // byte FC. The load below has to turn it back.
    EXPECT_NE(bytes.find("Z\xFCrich"), std::string::npos);
    w.SetLoginScriptBox("x");
    ASSERT_EQ(w.LoadSettings(), CommandResult::Done);
    EXPECT_EQ(w.LoginScriptBox(), "  Provider=SQLite;Data Source=C:\\Daten\\Zürich.db ");
}

// A login script that carries a password, a token or a secret is saved readable by its owner only (an
// old file that others could read loses their permissions) and shown with the value masked; one
// without keeps the file's mode.
TEST(SettingsFile, ScriptWithASecretIsSavedForItsOwnerOnly) {
    // Each case gives the script, the file mode expected after saving and the masked text. The
    // quoted PWD value contains a semicolon, so masking has to respect quotes: cutting at the
    // first semicolon would leave the end of the value visible. In the last case "Integrated
    // Security" is no secret, so the text and the mode stay as they were.
    const struct {
        const char* script;
        mode_t mode;
        const char* shown;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=db;User ID=sa;Password=s3cret", 0600,
         "Provider=SQLOLEDB.1;Data Source=db;User ID=sa;Password=****"},
        {"Provider=SQLOLEDB.1;PWD=\"s;3\";Data Source=db", 0600, "Provider=SQLOLEDB.1;PWD=****;Data Source=db"},
        {"Provider=MSOLEDBSQL;Data Source=db;AccessToken=eyJ0eXAi", 0600, "Provider=MSOLEDBSQL;Data Source=db;AccessToken=****"},
        {"Provider=MSDASQL;Token=abc123;DSN=x", 0600, "Provider=MSDASQL;Token=****;DSN=x"},
        {"Provider=MSDASQL;DSN=x;Secret=xyz;Client Secret=uvw", 0600, "Provider=MSDASQL;DSN=x;Secret=****;Client Secret=****"},
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=db", 0644,
         "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        WindowFixture f;
        const std::string file = f.HostPath("C:\\sqlset.ini");
        // The chmod that follows sets 0644 exactly, whatever umask the test runs under, so every
        // case starts from a file that others can read.
        test::WriteBytes(file, "old\r\n");
        ::chmod(file.c_str(), 0644);
        f.window->SetLoginScriptBox(c.script);
        ASSERT_EQ(f.window->SaveSettings(), CommandResult::Done);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        // Masking is for display; the file must hold the full script, or a later load could not
        // connect with it.
        EXPECT_EQ(ReadBytes(file), std::string(c.script) + "\r\n");
        EXPECT_EQ(MaskedLoginScript(c.script), c.shown);
    }
}

// The secret never sits in a file others may read, not even in the temporary copy between its
// creation and its rename over the settings file: every file the save creates is private from the
// moment the system call that creates it returns, under the usual umask, whether the settings file
// is new or an old one that others could read.
TEST(SettingsFile, SecretIsNeverInAFileOthersMayReadWhileItIsWritten) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "old file readable by others" : "new file");
        WindowFixture f;
        const std::string file = f.HostPath("C:\\sqlset.ini");
        if (existing) {
            test::WriteBytes(file, "old\r\n");
            ::chmod(file.c_str(), 0644);
        }
        f.window->SetLoginScriptBox("Provider=SQLOLEDB.1;Data Source=db;User ID=sa;Password=s3cret");
        bool failed = false;
        // The umask is fixed at 022 so that a file created with the common mode 0666 would come
        // out as 0644. Its bits under 077 would then be 044, and the check below would fail.
        const auto created = testsupport::FilesAsCreated(
            [&] {
                // A save that did not succeed is thrown out of the traced action, so it cannot
                // pass as one that merely created no readable file.
                if (f.window->SaveSettings() != CommandResult::Done) throw std::runtime_error("not saved");
            },
            022, failed);
        ASSERT_FALSE(failed) << "the save could not be traced or failed";
        size_t seen = 0;
        for (const auto& c : created) {
            // Files with other names are skipped; the temporary copy is recognised because its
            // path contains the settings file's name.
            if (c.path.find("sqlset.ini") == std::string::npos) continue;
            ++seen;
            EXPECT_EQ(c.mode & 077, 0u) << c.path << " was created with mode " << std::oct << c.mode;
        }
        // The exact count also guards the loop above, which would check nothing if no path
        // matched.
        EXPECT_EQ(seen, 1u) << "one temporary copy is created";
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

// A pipe or a device in place of the settings file is refused at once, with the box of a file that
// cannot be read; reading it would wait for ever or fill memory.
TEST(SettingsFile, PipeOrDeviceIsRefusedWithoutBeingRead) {
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "/dev/zero");
        WindowFixture f;
        const std::string file = f.HostPath("C:\\sqlset.ini");
        if (pipe) {
            // Opening a pipe for reading normally blocks until a writer appears, and none does
            // here, so a load that simply opened the file would hang the test.
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            // The device is reached through a link, so the type that counts is that of the link's
            // target.
            std::filesystem::create_symlink("/dev/zero", file);
        }
        f.window->SetLoginScriptBox("kept");
        EXPECT_EQ(f.window->LoadSettings(), CommandResult::Failed);
        EXPECT_EQ(f.window->LoginScriptBox(), "kept");
        ASSERT_EQ(f.ui.Boxes().size(), 1u);
        EXPECT_NE(f.ui.Boxes()[0].text.find("not a regular file"), std::string::npos) << f.ui.Boxes()[0].text;
    }
}

TEST(SettingsFile, BlankEmptyOrMissingFileLeavesTheBoxUnchanged) {
    // The optional content keeps an empty file apart from a missing one: the first loads as Done
    // without a box, the second fails with one.
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file
        CommandResult result;
        size_t boxes;
    };
    // In the blank case the valid script on the second line must not be used: only the first line
    // counts, and a blank one leaves the box alone.
    for (const Case& c : {Case{"blank first line", std::string("   \r\nProvider=SQLite\r\n"), CommandResult::Done, 0},
                          Case{"empty file", std::string(), CommandResult::Done, 0},
                          Case{"missing file", std::nullopt, CommandResult::Failed, 1}}) {
        SCOPED_TRACE(c.name);
        WindowFixture f;
        if (c.content) test::WriteBytes(f.HostPath("C:\\sqlset.ini"), *c.content);
        f.window->SetLoginScriptBox("kept");
        EXPECT_EQ(f.window->LoadSettings(), c.result);
        EXPECT_EQ(f.window->LoginScriptBox(), "kept");
        ASSERT_EQ(f.ui.Boxes().size(), c.boxes);
        if (c.boxes) {
            // The box names the path as the program's user knows it, not the host path behind it.
            EXPECT_NE(f.ui.Boxes()[0].text.find("C:\\sqlset.ini"), std::string::npos);
            EXPECT_EQ(f.ui.Boxes()[0].title, "CV SQL Builder Error");
        }
    }
}

// A NUL is no part of a text file: a settings file holding one, on any line, is refused with a box
// naming the line, and the login script box keeps its text; a login script holding one is not saved.
TEST(SettingsFile, NulCharacterIsRefusedAndNothingChanges) {
    // The lengths are given explicitly because a string built from a plain literal would end at
    // its first NUL. The second content has a good first line, and is refused all the same.
    for (const std::string& content : {std::string("Provider=SQLite;Data Source=a\0b.db\r\n", 36),
                                       std::string("Provider=SQLite;Data Source=a.db\r\nx\0y\r\n", 39)}) {
        WindowFixture f;
        const size_t line = content.find('\0') < content.find('\n') ? 1 : 2;
        SCOPED_TRACE(line);
        test::WriteBytes(f.HostPath("C:\\sqlset.ini"), content);
        f.window->SetLoginScriptBox("kept");
        EXPECT_EQ(f.window->LoadSettings(), CommandResult::Failed);
        EXPECT_EQ(f.window->LoginScriptBox(), "kept");
        ASSERT_EQ(f.ui.Boxes().size(), 1u);
        EXPECT_EQ(f.ui.Boxes()[0].text, "The settings were not loaded from C:\\sqlset.ini\r\nLine " +
                                             std::to_string(line) +
                                             " holds a NUL character: this is not a text file.");
        EXPECT_EQ(f.ui.Boxes()[0].title, "CV SQL Builder Error");
    }
    WindowFixture f;
    const std::string file = f.HostPath("C:\\sqlset.ini");
    test::WriteBytes(file, "old\r\n");
    f.window->SetLoginScriptBox(std::string("Data Source=a\0b", 16));
    EXPECT_EQ(f.window->SaveSettings(), CommandResult::Failed);
    // The old content must survive, so the script has to be checked before the file is replaced.
    EXPECT_EQ(ReadBytes(file), "old\r\n");
    ASSERT_EQ(f.ui.Boxes().size(), 1u);
    EXPECT_NE(f.ui.Boxes()[0].text.find("NUL"), std::string::npos);
}

TEST(SettingsFile, FileThatCannotBeWrittenIsReportedAndNothingChanges) {
    WindowFixture f;
    // A folder in the file's place cannot be replaced by a file, whatever the user's rights.
    std::filesystem::create_directories(f.HostPath("C:\\sqlset.ini"));
    EXPECT_EQ(f.window->SaveSettings(), CommandResult::Failed);
    EXPECT_EQ(f.window->LoadSettings(), CommandResult::Failed);
    ASSERT_EQ(f.ui.Boxes().size(), 2u);
    // Only the start of the text is compared, as the reason after the line end is not fixed here.
    EXPECT_EQ(f.ui.Boxes()[0].text.rfind("The settings were not saved to C:\\sqlset.ini\r\n", 0), 0u) << f.ui.Boxes()[0].text;
    EXPECT_EQ(f.ui.Boxes()[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(std::filesystem::is_directory(f.HostPath("C:\\sqlset.ini")));
    EXPECT_EQ(f.window->LoginScriptBox(), DefaultLoginScript());
}

TEST(SettingsFile, TextTheCodePageCannotHoldIsRefusedBeforeWriting) {
    WindowFixture f;
    // The three bytes are the UTF-8 form of one character, for which the code page has no byte.
    f.window->SetLoginScriptBox("Data Source=\xE4\xB8\xAD");  // a CJK letter
    EXPECT_EQ(f.window->SaveSettings(), CommandResult::Failed);
    // No file may appear, not even an empty one, so the conversion has to succeed before the
    // settings file is created.
    EXPECT_FALSE(std::filesystem::exists(f.HostPath("C:\\sqlset.ini")));
    EXPECT_EQ(f.ui.Boxes().size(), 1u);
}

}  // namespace
}  // namespace cv::builder
