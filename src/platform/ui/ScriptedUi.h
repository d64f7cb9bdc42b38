#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/Ui.h"

namespace cv {

// One message box as it was shown, with the answer it gave.
struct RecordedBox {
    std::string text;
    MsgButtons buttons = MsgButtons::OkOnly;
    MsgIcon icon = MsgIcon::None;
    std::string title;  // the title shown: the program title when the caller gave none
    MsgAnswer answer = MsgAnswer::Ok;
};

// The Ui of tests: records every box and every other request, and answers question boxes from a
// queue. A box with only an OK button answers Ok without touching the queue. A question with no
// queued answer, or whose queued answer is not one of its buttons, is a fault of the test script:
// it is recorded in Faults() and thrown as std::logic_error, so it shows also where the code under
// test catches and reports errors itself.
class ScriptedUi : public Ui {
public:
    ScriptedUi() = default;
    explicit ScriptedUi(std::initializer_list<MsgAnswer> answers) : answers_(answers) {}

    void QueueAnswer(MsgAnswer answer) { answers_.push_back(answer); }
    void QueueAnswers(std::initializer_list<MsgAnswer> answers);
    size_t PendingAnswers() const { return answers_.size(); }

    // Makes SetClipboardText fail, as on a machine without a clipboard.
    void SetClipboardAvailable(bool available) { clipboardAvailable_ = available; }

    // Runs during each DoEvents call (after counting it): lets a test act while a run yields,
    // for example press another command.
    void OnDoEvents(std::function<void()> action) { onDoEvents_ = std::move(action); }

    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OkOnly,
                     MsgIcon icon = MsgIcon::None, const std::string& title = {}) override;
    void SetBusy(bool busy) override;
    // Boxes are answered from the script at once.
    bool OkBoxesWait() const override { return false; }
    bool SetClipboardText(const std::string& text) override;
    void DoEvents() override;

    const std::vector<RecordedBox>& Boxes() const { return boxes_; }
    std::vector<std::string> BoxTexts() const;
    const std::vector<std::string>& Faults() const { return faults_; }

    // Every SetBusy call in order, and the state after the last one.
    const std::vector<bool>& BusyChanges() const { return busyChanges_; }
    bool IsBusy() const { return !busyChanges_.empty() && busyChanges_.back(); }

    // Texts put on the clipboard, in order (only those that succeeded).
    const std::vector<std::string>& ClipboardTexts() const { return clipboard_; }
    int DoEventsCount() const { return doEventsCount_; }

private:
    [[noreturn]] void Fault(std::string message);

    std::deque<MsgAnswer> answers_;
    std::vector<RecordedBox> boxes_;
    std::vector<std::string> faults_;
    std::vector<bool> busyChanges_;
    std::vector<std::string> clipboard_;
    bool clipboardAvailable_ = true;
    int doEventsCount_ = 0;
    std::function<void()> onDoEvents_;
};

}  // namespace cv
