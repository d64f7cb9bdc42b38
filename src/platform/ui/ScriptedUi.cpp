/*
 * Plays the user for a test: requests are written to lists the test can read back, and questions
 * take their answers from the front of a queue. MsgBox leaves through Fault when the script and
 * the box disagree, so the caller gets an exception in place of an answer.
 */
#include "platform/ui/ScriptedUi.h"

#include <stdexcept>

#include "platform/ui/MsgBoxRules.h"

namespace cv {

void ScriptedUi::QueueAnswers(std::initializer_list<MsgAnswer> answers) {
    answers_.insert(answers_.end(), answers);
}

MsgAnswer ScriptedUi::MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                             const std::string& title) {
    RecordedBox box{text, buttons, icon, title.empty() ? kProgramTitle : title, MsgAnswer::Ok};
    if (IsQuestion(buttons)) {
        if (answers_.empty()) {
            // Recorded before Fault, which throws, so Boxes() also shows the box that failed; its
            // answer field then still holds the initial Ok.
            boxes_.push_back(box);
            Fault(std::string("unexpected question box (no answer queued): [") + box.title + "] " +
                  text + " (" + ButtonsName(buttons) + ")");
        }
        MsgAnswer answer = answers_.front();
        // Taken off the queue before the check, so an answer that does not fit is used up too.
        answers_.pop_front();
        if (!AnswerFits(buttons, answer)) {
            boxes_.push_back(box);
            Fault(std::string("queued answer ") + AnswerName(answer) + " does not fit box [" +
                  box.title + "] " + text + " (" + ButtonsName(buttons) + ")");
        }
        box.answer = answer;
    }
    boxes_.push_back(box);
    return box.answer;
}

void ScriptedUi::Fault(std::string message) {
    faults_.push_back(message);
    throw std::logic_error(message);
}

void ScriptedUi::SetBusy(bool busy) { busyChanges_.push_back(busy); }

bool ScriptedUi::SetClipboardText(const std::string& text) {
    if (!clipboardAvailable_) return false;
    clipboard_.push_back(text);
    return true;
}

void ScriptedUi::DoEvents() {
    ++doEventsCount_;
    if (onDoEvents_) onDoEvents_();
}

std::vector<std::string> ScriptedUi::BoxTexts() const {
    std::vector<std::string> texts;
    for (const RecordedBox& box : boxes_) texts.push_back(box.text);
    return texts;
}

}  // namespace cv
