#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/UniqueFd.h"
#include "platform/ui/SystemClipboard.h"
#include "platform/ui/Ui.h"

namespace cv {

struct ConsoleUiOptions {
    std::vector<MsgAnswer> answers = {};  // answers to question boxes, in order (--answer)
    std::string boxLogPath = {};          // host path of the box log (--box-log); empty for none
};

// Where the console Ui talks: boxes and prompts go to `out`, typed answers come from `in`, and
// only a terminal on `in` is ever asked.
struct ConsoleStreams {
    std::ostream* out;
    std::istream* in;
    bool inputIsTerminal;

    // Standard error, standard input, and whether standard input is a terminal.
    static ConsoleStreams Process();
};

// The Ui of the command line. A box is printed as "[title] text". A question takes the next
// given answer; without one it asks at the terminal, and with no terminal it takes its safe
// answer (No or Cancel) and says so. A given answer that is not one of the box's buttons is not
// guessed at: the box takes its safe answer and says why. Every box can also go to a box log, one
// JSON object a line: {"title","text","buttons","icon","answer"}.
class ConsoleUi : public Ui {
public:
    // Throws ComError 75 when the box log cannot be created or is not a regular file.
    ConsoleUi(ConsoleUiOptions options, ConsoleStreams streams, SystemClipboard clipboard);

    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OkOnly,
                     MsgIcon icon = MsgIcon::None, const std::string& title = {}) override;
    void SetBusy(bool busy) override { busy_ = busy; }
    // An OK-only box is printed and the program goes on.
    bool OkBoxesWait() const override { return false; }
    bool SetClipboardText(const std::string& text) override { return clipboard_.SetText(text); }
    void DoEvents() override {}

    bool IsBusy() const { return busy_; }
    size_t PendingAnswers() const { return answers_.size(); }

    // Called before each box is printed, so that whatever else writes to the same stream (the
    // command line's history lines) comes out in the order things happened.
    void SetBeforeBox(std::function<void()> beforeBox) { beforeBox_ = std::move(beforeBox); }

    // True once a box could not be written to the box log (a full disk): the log is incomplete.
    // The first such failure is also said on the output stream.
    bool BoxLogFailed() const { return boxLogFailed_; }

private:
    MsgAnswer Answer(MsgButtons buttons);
    MsgAnswer AskAtTerminal(MsgButtons buttons);
    void LogBox(const std::string& title, const std::string& text, MsgButtons buttons, MsgIcon icon,
                MsgAnswer answer);

    std::deque<MsgAnswer> answers_;
    ConsoleStreams streams_;
    SystemClipboard clipboard_;
    UniqueFd boxLog_;
    std::string boxLogPath_;
    bool boxLogFailed_ = false;
    std::function<void()> beforeBox_;
    bool busy_ = false;
};

}  // namespace cv
