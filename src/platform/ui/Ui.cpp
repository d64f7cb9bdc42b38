/*
 * Turns the box enums into fixed English names and gives Ui its default way to end the program, by
 * exception. The names are more than display text: ParseAnswerName matches words against
 * AnswerName, so changing a spelling there changes what is accepted.
 */
#include "platform/ui/Ui.h"

#include "platform/ComError.h"

namespace cv {

const char* ButtonsName(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OkOnly: return "OkOnly";
        case MsgButtons::OkCancel: return "OkCancel";
        case MsgButtons::AbortRetryIgnore: return "AbortRetryIgnore";
        case MsgButtons::YesNoCancel: return "YesNoCancel";
        case MsgButtons::YesNo: return "YesNo";
        case MsgButtons::RetryCancel: return "RetryCancel";
    }
    // The switch has no default case, which lets compilers warn about an enumerator that was left
    // out; values outside the enum end here.
    return "?";
}

const char* IconName(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::None: return "None";
        case MsgIcon::Critical: return "Critical";
        case MsgIcon::Question: return "Question";
        case MsgIcon::Exclamation: return "Exclamation";
        case MsgIcon::Information: return "Information";
    }
    return "?";
}

const char* AnswerName(MsgAnswer answer) {
    switch (answer) {
        case MsgAnswer::Ok: return "Ok";
        case MsgAnswer::Cancel: return "Cancel";
        case MsgAnswer::Abort: return "Abort";
        case MsgAnswer::Retry: return "Retry";
        case MsgAnswer::Ignore: return "Ignore";
        case MsgAnswer::Yes: return "Yes";
        case MsgAnswer::No: return "No";
    }
    return "?";
}

void Ui::EndProgram(int exitCode) { throw ProgramEnded(exitCode); }

}  // namespace cv
