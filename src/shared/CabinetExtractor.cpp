#include "shared/CabinetExtractor.h"

#include "platform/TextCase.h"

namespace cv {

namespace {

// Quotes one argument by the rules the command-line splitter undoes: backslashes are doubled only
// where they come before a quote (an embedded one or the closing one), and an embedded quote is
// escaped with a backslash.
std::string QuoteArgument(std::string_view argument) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

}  // namespace

bool IsCabinetExtractorName(std::string_view program) {
    return EqualsNoCase(program, "EXTRACT") || EqualsNoCase(program, "EXTRACT.EXE");
}

std::string ExtractCommandLine(std::string_view folder, std::string_view cabinet) {
    return "EXTRACT /Y /L " + QuoteArgument(folder) + " " + QuoteArgument(cabinet);
}

std::optional<std::vector<std::string>> TranslateExtractArguments(const std::vector<std::string>& arguments,
                                                                  const DriveMap& drives) {
    std::optional<std::string> folder;
    std::optional<std::string> cabinet;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (EqualsNoCase(argument, "/Y") || EqualsNoCase(argument, "/E")) {
            // cabextract replaces existing files and extracts everything without being told.
            continue;
        }
        if (EqualsNoCase(argument, "/L")) {
            if (folder || i + 1 >= arguments.size()) return std::nullopt;
            folder = arguments[++i];
            continue;
        }
        if (!argument.empty() && argument.front() == '/') return std::nullopt;
        if (cabinet) return std::nullopt;
        cabinet = argument;
    }
    if (!cabinet || cabinet->empty() || (folder && folder->empty())) return std::nullopt;

    // Quiet, as the original ran minimised with nobody watching; "--" ends the options so that no
    // path can be read as one.
    std::vector<std::string> argv{"cabextract", "-q"};
    if (folder) {
        argv.emplace_back("-d");
        argv.push_back(drives.ToHost(*folder));
    }
    argv.emplace_back("--");
    argv.push_back(drives.ToHost(*cabinet));
    return argv;
}

}  // namespace cv
