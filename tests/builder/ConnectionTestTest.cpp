/*
 * Runs the connection test command against a window model with a scripted Ui, then reads back the
 * boxes, the busy changes and the connection left in the slot. One case succeeds and two fail at
 * opening, by an unusable path and by an unknown provider. The last test presses further commands
 * from inside a message box, while the outer command is still on the stack, to check that runs
 * cannot overlap.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/BuilderTestSupport.h"

namespace cv::builder {
namespace {

using test::WindowFixture;

TEST(TestConnection, WorkingLoginScriptGivesOneSuccessBoxAndClosesTheConnection) {
    WindowFixture f;
    // The blanks in front and the line break behind must not keep the login script from working.
    f.window->SetLoginScriptBox("  Provider=SQLite;Data Source=" + (f.temp / "target.db") + "\r\n");
    EXPECT_EQ(f.window->TestConnection(), CommandResult::Done);
    ASSERT_EQ(f.ui.BoxTexts(), std::vector<std::string>{"Connection Successfull"});
    EXPECT_EQ(f.ui.Boxes()[0].title, kProgramTitle);
    EXPECT_EQ(f.ui.Boxes()[0].buttons, MsgButtons::OkOnly);
    EXPECT_EQ(f.ui.BusyChanges(), (std::vector<bool>{true, false}));
    ASSERT_NE(f.window->SlotConnection(), nullptr);
    // State 0 is ADO's closed state: the object stays in the slot after the test, but no longer
    // holds the target open.
    EXPECT_EQ(f.window->SlotConnection()->State(), 0);
}

TEST(TestConnection, FailedOpenReportsThreeStepsWithSignedNumbersAndNoSuccess) {
    WindowFixture f;
    // A folder cannot be opened as a database.
    std::filesystem::create_directories(f.temp / "notafile");
    f.window->SetLoginScriptBox("Provider=SQLite;Data Source=" + (f.temp / "notafile"));
    EXPECT_EQ(f.window->TestConnection(), CommandResult::Failed);
    const auto texts = f.ui.BoxTexts();
    // A failed open does not end the command: the two later steps still run on the closed
    // connection and each reports its own failure.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind("Connection failed -Opening Connection\r\n", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("Connection failed -Setting Database to active connection\r\n", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2], "Connection failed -Closing Connection\r\n3704\r\nOperation is not allowed when the object is closed.");
    // Provider codes are negative decimals.
    EXPECT_EQ(texts[0].find("\r\n-"), texts[0].find("\r\n"));
    EXPECT_FALSE(f.ui.IsBusy());
}

TEST(TestConnection, UnknownProviderIsReportedAtTheOpeningStep) {
    WindowFixture f;
    f.window->SetLoginScriptBox("Provider=NoSuchProvider;Data Source=x");
    EXPECT_EQ(f.window->TestConnection(), CommandResult::Failed);
    ASSERT_EQ(f.ui.Boxes().size(), 3u);
    EXPECT_EQ(f.ui.BoxTexts()[0], "Connection failed -Opening Connection\r\n3706\r\nProvider cannot be found. It may not be properly installed.");
}

// A Ui that presses other commands while a box of the running command is up, as a user could.
class PressingUi : public ScriptedUi {
public:
    std::function<void()> whileBoxShown;
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) override {
        if (whileBoxShown) {
            auto action = std::move(whileBoxShown);
            // Cleared before the action runs, since a moved-from std::function has no specified
            // content; a box shown by a nested command then cannot start the action again.
            whileBoxShown = nullptr;
            action();
        }
        return ScriptedUi::MsgBox(text, buttons, icon, title);
    }
};

TEST(RunGuard, SecondRunIsRefusedWhileOneIsInProgress) {
    test::TempFolder temp;
    DriveMap drives{temp / "drives", temp / "unc"};
    CodePage codePage;
    PressingUi ui;
    BuilderWindow window(BuilderSetup{ui, drives, codePage, "pw", "ADOACCESS", nullptr, nullptr});
    window.SetLoginScriptBox("Provider=SQLite;Data Source=" + (temp / "t.db"));
    std::vector<CommandResult> pressed;
    bool runningInside = false;
    ui.whileBoxShown = [&] {
        runningInside = window.IsRunning();
        // The braced list calls the commands from left to right, all before the outer box returns
        // its answer.
        pressed = {window.TestConnection(), window.BuildDatabase(), window.CopyStandardDbs(),
                   window.PrepareForScanUpdate(), window.LoadSettings()};
    };
    EXPECT_EQ(window.TestConnection(), CommandResult::Done);
    EXPECT_TRUE(runningInside);
    EXPECT_EQ(pressed, std::vector<CommandResult>(5, CommandResult::Refused));
    // The refused build left its tick alone.
    EXPECT_TRUE(window.Selections().Ticked(1, kColCreate));
    EXPECT_FALSE(window.IsRunning());
    // The same command was refused inside the box, so this shows the guard is released when the
    // outer run ends.
    EXPECT_EQ(window.PrepareForScanUpdate(), CommandResult::Done);
}

}  // namespace
}  // namespace cv::builder
