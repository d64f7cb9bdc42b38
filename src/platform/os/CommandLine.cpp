/*
 * Splits a command line into a program name and arguments in one pass from left to right, and
 * quotes a program name for the opposite direction. The program name is read first under simpler
 * rules, where backslashes mean nothing special; the argument loop then carries on from the same
 * index.
 */
#include "platform/os/CommandLine.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"

namespace cv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // An empty or blank line gives an empty list, so callers cannot count on a program name being
    // there.
    if (i >= line.size()) return args;

    std::string program;
    if (line[i] == '"') {
        const size_t close = line.find('"', i + 1);
        // Without a closing quote the name runs to the end of the line.
        program = line.substr(i + 1, (close == std::string_view::npos ? line.size() : close) - i - 1);
        i = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && !IsBlank(line[i])) program += line[i++];
    }
    args.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string arg;
        // Starts afresh for each argument; a quote may open or close in the middle of one, so a"b
        // c"d gives ab cd.
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            if (line[i] == '\\') {
                size_t count = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                // Three backslashes and a quote give one backslash and a literal quote. Four give
                // two backslashes, and the quote is left for the next round to toggle quoting.
                if (i < line.size() && line[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
            } else if (line[i] == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        // Pushed even when empty, so "" standing alone is an empty argument.
        args.push_back(std::move(arg));
    }
    return args;
}

std::string QuoteProgramName(std::string_view programPath) {
    if (programPath.find('"') != std::string_view::npos)
        throw ComError(err::kBadFileNameOrNumber, "Bad file name or number: a program name holds a double quote");
    return "\"" + std::string(programPath) + "\"";
}

}  // namespace cv
