/*
 * Shows message boxes as text on the console streams and settles their answers. MsgBox prints the
 * box, gets an answer if the buttons pose a question, and records the result in the optional box
 * log. Answers come from the queue given at construction, then from a person at the terminal, and
 * otherwise from SafeAnswer, so a question without a terminal does not wait for input.
 */
#include "platform/ui/ConsoleUi.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/FileSystem.h"
#include "platform/ui/MsgBoxRules.h"

namespace cv {
namespace {

// Box texts use CR LF line ends; a terminal wants LF alone.
std::string ForConsole(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string ChoiceList(MsgButtons buttons) {
    std::string list;
    for (MsgAnswer answer : AnswersOf(buttons)) {
        if (!list.empty()) list += '/';
        list += AnswerName(answer);
    }
    return list;
}

// A typed answer: a button's name or its first letter, in any case.
std::optional<MsgAnswer> ReadChoice(std::string typed, MsgButtons buttons) {
    while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.back())))
        typed.pop_back();
    while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.front())))
        typed.erase(0, 1);
    if (typed.empty()) return std::nullopt;
    // A recognised name counts only when this box has that button; otherwise the single-letter
    // test follows.
    if (std::optional<MsgAnswer> named = ParseAnswerName(typed);
        named && AnswerFits(buttons, *named)) {
        return named;
    }
    if (typed.size() == 1) {
        char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(typed[0])));
        // When two names share a first letter, the first in AnswersOf order wins and the other
        // must be typed in full.
        for (MsgAnswer answer : AnswersOf(buttons)) {
            if (std::tolower(static_cast<unsigned char>(AnswerName(answer)[0])) == letter)
                return answer;
        }
    }
    return std::nullopt;
}

}  // namespace

ConsoleStreams ConsoleStreams::Process() {
    // Boxes go to standard error, which keeps them out of standard output. Only standard input
    // decides whether a person can be asked.
    return {&std::cerr, &std::cin, ::isatty(STDIN_FILENO) == 1};
}

ConsoleUi::ConsoleUi(ConsoleUiOptions options, ConsoleStreams streams, SystemClipboard clipboard)
    : answers_(options.answers.begin(), options.answers.end()),
      streams_(streams),
      clipboard_(std::move(clipboard)),
      boxLogPath_(options.boxLogPath) {
    // The log is opened, and emptied, at construction, so a bad path is reported before the first
    // box rather than in the middle of a run.
    if (!options.boxLogPath.empty()) {
        try {
            boxLog_ = OpenRegularFileForWriting(options.boxLogPath, WriteMode::Truncate);
        } catch (const ComError& e) {
            throw ComError(err::kPathFileAccess, "Cannot create the box log: " + e.Description());
        }
    }
}

MsgAnswer ConsoleUi::MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                            const std::string& title) {
    // Runs before anything of this box is printed, so whatever the hook writes comes first.
    if (beforeBox_) beforeBox_();
    std::string shownTitle = title.empty() ? kProgramTitle : title;
    // One write per box: standard error is unbuffered, and a long build can show a box for every
    // refused row.
    *streams_.out << ('[' + shownTitle + "] " + ForConsole(text) + '\n');
    // A box that asks nothing is answered Ok and uses up no queued answer.
    MsgAnswer answer = IsQuestion(buttons) ? Answer(buttons) : MsgAnswer::Ok;
    streams_.out->flush();
    LogBox(shownTitle, text, buttons, icon, answer);
    return answer;
}

MsgAnswer ConsoleUi::Answer(MsgButtons buttons) {
    MsgAnswer safe = SafeAnswer(buttons);
    if (!answers_.empty()) {
        MsgAnswer given = answers_.front();
        // Removed even when it does not fit, so the answers after it still line up with their own
        // questions.
        answers_.pop_front();
        if (AnswerFits(buttons, given)) {
            *streams_.out << "  answer: " << AnswerName(given) << " (given)\n";
            return given;
        }
        *streams_.out << "  answer: " << AnswerName(safe) << " (the given answer "
                      << AnswerName(given) << " is not one of " << ChoiceList(buttons)
                      << "; safe answer taken)\n";
        return safe;
    }
    if (streams_.inputIsTerminal) return AskAtTerminal(buttons);
    *streams_.out << "  answer: " << AnswerName(safe)
                  << " (no answer given and no terminal to ask; safe answer taken)\n";
    return safe;
}

MsgAnswer ConsoleUi::AskAtTerminal(MsgButtons buttons) {
    // There is no default: an empty or unknown entry asks again. End of input must leave the loop,
    // as each further read would fail at once.
    for (;;) {
        *streams_.out << "  " << ChoiceList(buttons) << "? " << std::flush;
        std::string line;
        if (!std::getline(*streams_.in, line)) {
            MsgAnswer safe = SafeAnswer(buttons);
            *streams_.out << "\n  answer: " << AnswerName(safe)
                          << " (end of input; safe answer taken)\n";
            return safe;
        }
        if (std::optional<MsgAnswer> choice = ReadChoice(line, buttons)) return *choice;
    }
}

void ConsoleUi::LogBox(const std::string& title, const std::string& text, MsgButtons buttons,
                       MsgIcon icon, MsgAnswer answer) {
    // Does nothing when no log was asked for or an earlier write failed. A log failure does not
    // change the answer MsgBox returns.
    if (!boxLog_ || boxLogFailed_) return;
    // ordered_json keeps the keys in this order, and dump with indent -1 escapes line breaks
    // inside the text, so each box takes exactly one line of the log.
    nlohmann::ordered_json line = {{"title", title},
                                   {"text", text},
                                   {"buttons", ButtonsName(buttons)},
                                   {"icon", IconName(icon)},
                                   {"answer", AnswerName(answer)}};
    // Text that is not valid UTF-8 is written with replacement characters rather than lost.
    const std::string bytes = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    if (WriteFully(boxLog_.Get(), bytes) == bytes.size()) return;
    // Nothing more is written after a failure, so the log never has a gap in its middle.
    boxLogFailed_ = true;
    *streams_.out << "error: the box log " + boxLogPath_ + " cannot be written (" + std::strerror(errno) +
                         "); it is incomplete\n";
}

}  // namespace cv
