#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/Ui.h"

namespace cv {

// The answers each set of buttons can give, in the order the buttons appear.
std::vector<MsgAnswer> AnswersOf(MsgButtons buttons);

// A box asks a question when it offers more than an OK button.
inline bool IsQuestion(MsgButtons buttons) { return buttons != MsgButtons::OkOnly; }

bool AnswerFits(MsgButtons buttons, MsgAnswer answer);

// The answer that changes nothing when nobody can be asked: No or Cancel where the box offers
// one, Abort for Abort/Retry/Ignore, Ok for a box with only OK.
MsgAnswer SafeAnswer(MsgButtons buttons);

// An answer from its name in any case ("yes", "No", "CANCEL"); nullopt for anything else.
std::optional<MsgAnswer> ParseAnswerName(std::string_view name);

// A comma-separated list of answer names ("yes,no,ok"); throws std::invalid_argument naming the
// first word that is not an answer.
std::vector<MsgAnswer> ParseAnswerList(std::string_view list);

}  // namespace cv
