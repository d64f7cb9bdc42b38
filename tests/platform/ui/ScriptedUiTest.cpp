/*
 * Checks the Ui double that other tests use in place of real windows, and the rules on answers
 * that go with it. The double records boxes, clipboard texts and busy changes, and answers
 * questions from a queue filled beforehand. A question it can't answer from that queue raises an
 * error, so a test can't pass on an answer nobody chose. The rules give the safe answer for each
 * set of buttons and parse answer lists written as text.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ComError.h"
#include "platform/ui/MsgBoxRules.h"
#include "platform/ui/ScriptedUi.h"

namespace cv {
namespace {

TEST(ScriptedUi, RecordsBoxesAndAnswersQuestionsFromTheQueue) {
    // The braces queue one answer. The OkOnly box returns Ok without using it, so it is still
    // there for the question.
    ScriptedUi ui{MsgAnswer::No};
    EXPECT_EQ(ui.MsgBox("Done"), MsgAnswer::Ok);
    EXPECT_EQ(ui.MsgBox("Carry on?", MsgButtons::YesNo, MsgIcon::Question, "Warning !!!!"),
              MsgAnswer::No);
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[0].title, "cvSQLBuilder2");
    EXPECT_EQ(ui.Boxes()[0].answer, MsgAnswer::Ok);
    EXPECT_EQ(ui.Boxes()[1].title, "Warning !!!!");
    EXPECT_EQ(ui.Boxes()[1].icon, MsgIcon::Question);
    EXPECT_EQ(ui.Boxes()[1].answer, MsgAnswer::No);
    EXPECT_EQ(ui.BoxTexts(), (std::vector<std::string>{"Done", "Carry on?"}));
    EXPECT_EQ(ui.PendingAnswers(), 0u);
}

TEST(ScriptedUi, OkBoxesLeaveTheQueueAlone) {
    ScriptedUi ui;
    ui.QueueAnswers({MsgAnswer::Yes});
    ui.MsgBox("one");
    ui.MsgBox("two", MsgButtons::OkOnly, MsgIcon::Critical);
    // Two OkOnly boxes have been shown and the Yes is still queued for the real question.
    EXPECT_EQ(ui.PendingAnswers(), 1u);
    EXPECT_EQ(ui.MsgBox("three?", MsgButtons::YesNoCancel), MsgAnswer::Yes);
}

TEST(ScriptedUi, AnUnscriptedQuestionFailsLoudly) {
    ScriptedUi ui;
    EXPECT_THROW(ui.MsgBox("Delete everything?", MsgButtons::OkCancel), std::logic_error);
    ui.QueueAnswer(MsgAnswer::Yes);
    // A queued answer that is not a button of the box fails just like a missing one; Yes doesn't
    // fit Retry/Cancel.
    EXPECT_THROW(ui.MsgBox("Retry?", MsgButtons::RetryCancel), std::logic_error);
    // Faults are listed as well as thrown, so they remain visible when the code under test catches
    // the exception.
    ASSERT_EQ(ui.Faults().size(), 2u);
    EXPECT_NE(ui.Faults()[0].find("Delete everything?"), std::string::npos);
    EXPECT_NE(ui.Faults()[1].find("Yes"), std::string::npos);
    // Both boxes were still recorded as shown.
    EXPECT_EQ(ui.Boxes().size(), 2u);
}

TEST(ScriptedUi, RecordsBusyClipboardAndYields) {
    ScriptedUi ui;
    int actions = 0;
    // The callback runs on each yield, which lets a test change things while the code under test
    // is waiting.
    ui.OnDoEvents([&] { ++actions; });
    ui.SetBusy(true);
    ui.DoEvents();
    ui.DoEvents();
    ui.SetBusy(false);
    EXPECT_EQ(ui.BusyChanges(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(ui.IsBusy());
    EXPECT_EQ(ui.DoEventsCount(), 2);
    EXPECT_EQ(actions, 2);
    EXPECT_TRUE(ui.SetClipboardText("Provider=SQLOLEDB.1"));
    ui.SetClipboardAvailable(false);
    // A refused text is not recorded, so the list below still holds the first one alone.
    EXPECT_FALSE(ui.SetClipboardText("lost"));
    EXPECT_EQ(ui.ClipboardTexts(), (std::vector<std::string>{"Provider=SQLOLEDB.1"}));
}

TEST(ScriptedUi, EndProgramThrowsProgramEnded) {
    ScriptedUi ui;
    // Ending the program is an exception here, so the test process goes on and can read the exit
    // code.
    try {
        ui.EndProgram(3);
        FAIL() << "EndProgram returned";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.ExitCode(), 3);
    }
}

TEST(MsgBoxRules, SafeAnswersAndAnswerLists) {
    EXPECT_EQ(SafeAnswer(MsgButtons::OkOnly), MsgAnswer::Ok);
    EXPECT_EQ(SafeAnswer(MsgButtons::OkCancel), MsgAnswer::Cancel);
    EXPECT_EQ(SafeAnswer(MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(SafeAnswer(MsgButtons::YesNoCancel), MsgAnswer::Cancel);
    EXPECT_EQ(SafeAnswer(MsgButtons::RetryCancel), MsgAnswer::Cancel);
    EXPECT_EQ(SafeAnswer(MsgButtons::AbortRetryIgnore), MsgAnswer::Abort);
    // Whatever the safe answer is, it has to be a button that the box offers.
    for (MsgButtons b : {MsgButtons::OkOnly, MsgButtons::OkCancel, MsgButtons::AbortRetryIgnore,
                         MsgButtons::YesNoCancel, MsgButtons::YesNo, MsgButtons::RetryCancel}) {
        EXPECT_TRUE(AnswerFits(b, SafeAnswer(b))) << ButtonsName(b);
    }
    EXPECT_FALSE(AnswerFits(MsgButtons::YesNo, MsgAnswer::Ok));
    // Entries may have blanks around them and any case. An empty text is an empty list, but an
    // empty entry between commas is an error.
    EXPECT_EQ(ParseAnswerList("yes, No,CANCEL"),
              (std::vector<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel}));
    EXPECT_TRUE(ParseAnswerList("").empty());
    EXPECT_THROW(ParseAnswerList("yes,,no"), std::invalid_argument);
    EXPECT_THROW(ParseAnswerList("yes,perhaps"), std::invalid_argument);
}

}  // namespace
}  // namespace cv
