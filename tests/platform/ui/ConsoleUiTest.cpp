/*
 * Checks the Ui that shows message boxes on a console and hands clipboard text to an external
 * tool. String streams stand in for the terminal, so that the tests can feed typed answers and
 * compare the printed text. An answer comes from the given list first, then from the terminal if
 * there is one, and otherwise the safe answer of the box is taken. Boxes can also be logged as one
 * JSON object per line. The clipboard tests put small shell scripts named like the real tools on a
 * search path and look at the files they write.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/ComError.h"
#include "platform/ui/ConsoleUi.h"
#include "platform/ui/SystemClipboard.h"
#include "support/FileBytes.h"
#include "support/PipeInTheWay.h"
#include "support/TempFolder.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using testsupport::ReadBytes;
using testsupport::TempFolder;

// Writes an executable shell script. The stream is a temporary that closes at the end of its
// statement; a script still open for writing could not be executed.
void WriteScript(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// A console Ui over string streams, with no clipboard.
struct Console {
    // The streams are declared before the Ui, which gets their addresses: they exist when it is
    // constructed and outlive it.
    std::ostringstream out;
    std::istringstream in;
    ConsoleUi ui;

    Console(ConsoleUiOptions options, bool terminal, std::string typed = {})
        : in(std::move(typed)),
          ui(std::move(options), {&out, &in, terminal}, SystemClipboard("", "")) {}
};

TEST(ConsoleUi, PrintsBoxesWithTheirTitles) {
    Console console({}, false);
    EXPECT_EQ(console.ui.MsgBox("Connection Successfull"), MsgAnswer::Ok);
    console.ui.MsgBox("Connection failed -Opening Connection\r\n-2147467259\r\nLogin failed",
                      MsgButtons::OkOnly, MsgIcon::None, "CV SQL Builder");
    // CR LF inside a text is printed as a plain line feed, and a box without a title gets the
    // default one.
    EXPECT_EQ(
        console.out.str(),
        "[cvSQLBuilder2] Connection Successfull\n"
        "[CV SQL Builder] Connection failed -Opening Connection\n-2147467259\nLogin failed\n");
}

TEST(ConsoleUi, QuestionsTakeGivenAnswersThenTheSafeAnswer) {
    // The first Yes answers the first box. The second Yes is used up by the OkCancel box, where it
    // doesn't fit, so the two boxes after that find the list empty.
    Console console({.answers = {MsgAnswer::Yes, MsgAnswer::Yes}}, false);
    EXPECT_EQ(console.ui.MsgBox("Restart?", MsgButtons::YesNo), MsgAnswer::Yes);
    // A given answer that is not a button of the box is not guessed at.
    EXPECT_EQ(console.ui.MsgBox("Go on?", MsgButtons::OkCancel), MsgAnswer::Cancel);
    EXPECT_EQ(console.ui.MsgBox("Really?", MsgButtons::YesNoCancel), MsgAnswer::Cancel);
    EXPECT_EQ(console.ui.MsgBox("Retry?", MsgButtons::AbortRetryIgnore), MsgAnswer::Abort);
    EXPECT_EQ(console.ui.PendingAnswers(), 0u);
    std::string out = console.out.str();
    EXPECT_THAT(out, HasSubstr("answer: Yes (given)"));
    EXPECT_THAT(out, HasSubstr("the given answer Yes is not one of Ok/Cancel; safe answer taken"));
    EXPECT_THAT(
        out,
        HasSubstr("answer: Cancel (no answer given and no terminal to ask; safe answer taken)"));
}

TEST(ConsoleUi, AsksAtATerminalUntilTheAnswerIsAButton) {
    // The first box uses three lines: "maybe" and the empty line are asked again, and "n" counts
    // as No. "YES" is left for the second box, which shows that case doesn't matter.
    Console console({}, true, "maybe\n\nn\nYES\n");
    EXPECT_EQ(console.ui.MsgBox("Restart?", MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(console.ui.MsgBox("Again?", MsgButtons::YesNoCancel), MsgAnswer::Yes);
    // Input ends: the safe answer.
    EXPECT_EQ(console.ui.MsgBox("Once more?", MsgButtons::RetryCancel), MsgAnswer::Cancel);
    EXPECT_THAT(console.out.str(), HasSubstr("Yes/No?   Yes/No?   Yes/No? ["));
    EXPECT_THAT(console.out.str(), HasSubstr("end of input; safe answer taken"));
}

TEST(ConsoleUi, WritesEveryBoxToTheBoxLog) {
    TempFolder folder;
    fs::path log = folder.Path() / "boxes.jsonl";
    {
        // The single No is meant for the YesNo box; the OkOnly box before it must not take it. The
        // block ends the Ui before the log is read.
        Console console({.answers = {MsgAnswer::No}, .boxLogPath = log.string()}, false);
        console.ui.MsgBox("Press Ok to do transfer of TALDB");
        console.ui.MsgBox("Restart \"now\"?\r\nsure", MsgButtons::YesNo, MsgIcon::Question,
                          "Warning !!!!");
        console.ui.MsgBox("bad \xff byte", MsgButtons::OkOnly, MsgIcon::Critical);
    }
    std::istringstream lines(ReadBytes(log));
    std::string first, second, third, extra;
    ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second) &&
                std::getline(lines, third));
    // Three boxes give exactly three lines, so the line break inside the second text must have
    // been escaped.
    EXPECT_FALSE(std::getline(lines, extra));
    // The first line is compared as raw text, which also fixes the order of the keys; the others
    // are parsed.
    EXPECT_EQ(
        first,
        R"({"title":"cvSQLBuilder2","text":"Press Ok to do transfer of TALDB","buttons":"OkOnly",)"
        R"("icon":"None","answer":"Ok"})");
    nlohmann::json box = nlohmann::json::parse(second);
    EXPECT_EQ(box["title"], "Warning !!!!");
    EXPECT_EQ(box["text"], "Restart \"now\"?\r\nsure");
    EXPECT_EQ(box["buttons"], "YesNo");
    EXPECT_EQ(box["icon"], "Question");
    EXPECT_EQ(box["answer"], "No");
    // Byte FF is not valid UTF-8. It is logged as the replacement character U+FFFD (EF BF BD),
    // which keeps the line valid JSON.
    EXPECT_EQ(nlohmann::json::parse(third)["text"], "bad \xEF\xBF\xBD byte");
}

TEST(ConsoleUi, ABoxLogThatCannotBeCreatedIsAnError) {
    TempFolder folder;
    // A missing folder, and a pipe, which would hold the program in its open.
    const testsupport::PipeInTheWay pipe(folder.Path() / "pipe.jsonl");
    for (const fs::path& log : {folder.Path() / "missing" / "boxes.jsonl", folder.Path() / "pipe.jsonl"}) {
        SCOPED_TRACE(log.string());
        ConsoleUiOptions options{.boxLogPath = log.string()};
        std::ostringstream out;
        std::istringstream in;
        // The log is opened by the constructor, so the error comes before a box could be shown and
        // go unlogged. Done reports whether the attempt came back at all.
        EXPECT_TRUE(pipe.Done([&] {
            try {
                ConsoleUi ui(options, {&out, &in, false}, SystemClipboard("", ""));
                ADD_FAILURE() << "created";
            } catch (const ComError& e) {
                EXPECT_EQ(e.Number(), 75);
                EXPECT_THAT(e.Description(), HasSubstr(log.filename().string()));
            }
        }));
    }
    // The refused attempt must not have put an ordinary file in the pipe's place.
    EXPECT_TRUE(pipe.StillAPipe());
}

TEST(SystemClipboard, NeedsADisplayAndATool) {
    TempFolder folder;
    // With no display the call fails at once; with a display but no tool in the folder it fails as
    // well.
    EXPECT_FALSE(SystemClipboard("", folder.Path().string()).SetText("x"));
    EXPECT_FALSE(SystemClipboard(":0", folder.Path().string()).SetText("x"));
}

TEST(SystemClipboard, HandsTheTextToTheFirstToolFound) {
    TempFolder folder;
    fs::path tools = folder.Path();
    WriteScript(tools / "xsel", "cat > \"$(dirname \"$0\")/xsel.txt\"");
    fs::path empty = tools / "empty";
    fs::create_directory(empty);
    // The folder without tools comes first, so the search has to go on to the second one.
    std::string searchPath = empty.string() + ":" + tools.string();

    std::string text = "Provider=SQLOLEDB.1;Data Source=srv\r\n";
    EXPECT_TRUE(SystemClipboard(":7", searchPath).SetText(text));
    // The tool must get the bytes unchanged, with the CR LF and without an added line end.
    EXPECT_EQ(ReadBytes(tools / "xsel.txt"), text);

    // xclip wins over xsel, and sees the display and its arguments.
    WriteScript(tools / "xclip",
                "cat > \"$(dirname \"$0\")/xclip.txt\"; echo \"$DISPLAY $*\" > \"$(dirname "
                "\"$0\")/xclip.args\"");
    EXPECT_TRUE(SystemClipboard(":7", searchPath).SetText("second"));
    EXPECT_EQ(ReadBytes(tools / "xclip.txt"), "second");
    EXPECT_EQ(ReadBytes(tools / "xclip.args"), ":7 -selection clipboard -i\n");

    // A tool that fails (no X server to talk to) means no clipboard.
    WriteScript(tools / "xclip", "cat > /dev/null; exit 1");
    // The working xsel is still in the folder, yet the result is false: a failure of the first
    // tool is not covered by trying the next.
    EXPECT_FALSE(SystemClipboard(":7", searchPath).SetText("third"));
}

TEST(ConsoleUi, ClipboardGoesThroughTheSystemClipboard) {
    TempFolder folder;
    WriteScript(folder.Path() / "xclip", "cat > \"$(dirname \"$0\")/got.txt\"");
    std::ostringstream out;
    std::istringstream in;
    ConsoleUi withTool({}, {&out, &in, false}, SystemClipboard(":1", folder.Path().string()));
    EXPECT_TRUE(withTool.SetClipboardText("login"));
    EXPECT_EQ(ReadBytes(folder.Path() / "got.txt"), "login");
    // The tool is in the folder this time too; the empty display alone makes the call fail.
    ConsoleUi withoutDisplay({}, {&out, &in, false}, SystemClipboard("", folder.Path().string()));
    EXPECT_FALSE(withoutDisplay.SetClipboardText("login"));
}

}  // namespace
}  // namespace cv
