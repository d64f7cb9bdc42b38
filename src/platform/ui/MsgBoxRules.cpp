/*
 * Decides which answers a set of message box buttons can give, which one to fall back on, and how
 * answers are read from text. AnswersOf is the table that AnswerFits searches, while SafeAnswer
 * keeps its own switch, so a new button set needs a case in both. ParseAnswerList cuts a list into
 * words and hands them to ParseAnswerName, which compares them with the spellings of AnswerName.
 * Nothing here keeps state between calls.
 */
#include "platform/ui/MsgBoxRules.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

namespace cv {

std::vector<MsgAnswer> AnswersOf(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OkOnly:
            return {MsgAnswer::Ok};
        case MsgButtons::OkCancel:
            return {MsgAnswer::Ok, MsgAnswer::Cancel};
        case MsgButtons::AbortRetryIgnore:
            return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
        case MsgButtons::YesNoCancel:
            return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
        case MsgButtons::YesNo:
            return {MsgAnswer::Yes, MsgAnswer::No};
        case MsgButtons::RetryCancel:
            return {MsgAnswer::Retry, MsgAnswer::Cancel};
    }
    // Reached for a value outside the named button sets, such as a cast integer; it is treated
    // like a box with only OK.
    return {MsgAnswer::Ok};
}

bool AnswerFits(MsgButtons buttons, MsgAnswer answer) {
    std::vector<MsgAnswer> answers = AnswersOf(buttons);
    return std::find(answers.begin(), answers.end(), answer) != answers.end();
}

MsgAnswer SafeAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OkOnly:
            return MsgAnswer::Ok;
        case MsgButtons::AbortRetryIgnore:
            return MsgAnswer::Abort;
        case MsgButtons::YesNo:
            return MsgAnswer::No;
        case MsgButtons::OkCancel:
        case MsgButtons::YesNoCancel:
        case MsgButtons::RetryCancel:
            return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}

std::optional<MsgAnswer> ParseAnswerName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The spellings come from AnswerName, so a renamed answer is accepted under its new name at
    // once, but a new answer must be added to this list.
    for (MsgAnswer answer : {MsgAnswer::Ok, MsgAnswer::Cancel, MsgAnswer::Abort, MsgAnswer::Retry,
                             MsgAnswer::Ignore, MsgAnswer::Yes, MsgAnswer::No}) {
        std::string known = AnswerName(answer);
        for (char& c : known) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == known) return answer;
    }
    return std::nullopt;
}

std::vector<MsgAnswer> ParseAnswerList(std::string_view list) {
    std::vector<MsgAnswer> answers;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view word = list.substr(start, comma - start);
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
        // An empty word is skipped at the end of the list and refused elsewhere: "" gives no
        // answers and "yes," gives one, but in "yes,,no" the second word ends at index 4, before
        // size 7, so it reaches ParseAnswerName and throws.
        if (!word.empty() || comma < list.size()) {
            std::optional<MsgAnswer> answer = ParseAnswerName(word);
            if (!answer) {
                throw std::invalid_argument("not an answer: \"" + std::string(word) +
                                            "\" (use Ok, Cancel, Abort, Retry, Ignore, Yes or No)");
            }
            answers.push_back(*answer);
        }
        start = comma + 1;
    }
    return answers;
}

}  // namespace cv
