#pragma once

#include <string>

namespace cv {

// Message box buttons, icons and answers keep the numbers the original platform gave them, so the
// box log and the tests read like the original's calls.
enum class MsgButtons { OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The program title; boxes with no title of their own carry it.
inline constexpr const char* kProgramTitle = "cvSQLBuilder2";

const char* ButtonsName(MsgButtons buttons);
const char* IconName(MsgIcon icon);
const char* AnswerName(MsgAnswer answer);

// Everything the program asks of its user interface. The window, the command line and the tests
// each provide one.
class Ui {
public:
    virtual ~Ui() = default;

    // Shows a box and returns the answer. An empty title means the program title.
    virtual MsgAnswer MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OkOnly,
                             MsgIcon icon = MsgIcon::None, const std::string& title = {}) = 0;

    // The busy pointer on (true) or off (false).
    virtual void SetBusy(bool busy) = 0;

    // Puts text on the clipboard; false where there is no clipboard.
    virtual bool SetClipboardText(const std::string& text) = 0;

    // Lets the message loop run so the screen repaints during long work.
    virtual void DoEvents() = 0;

    // True when an OK-only box waits for a person to press OK (a window). Long work that holds
    // locks commits before such a box; where boxes only report and go on (the command line, a
    // script), it need not.
    virtual bool OkBoxesWait() const { return true; }

    // Ends the program with the given exit status: throws ProgramEnded.
    [[noreturn]] virtual void EndProgram(int exitCode);
};

}  // namespace cv
