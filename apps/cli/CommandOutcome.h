#pragma once

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "builder/SelectionGrid.h"
#include "platform/ComError.h"
#include "platform/TextCase.h"

namespace cv::cli {

// A command line the parser took but the command cannot: exit status 2.
class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "TALDB,scandb" -> the grid rows named (index = row number); "none" for none. Any other word is a
// usage error naming the option.
inline std::vector<bool> RowsOfKeys(const builder::SelectionGrid& grid, const std::string& list, const char* option) {
    std::vector<bool> ticked(static_cast<size_t>(grid.DataRows()) + 1, false);
    if (EqualsNoCase(TrimSpaces(list), "none")) return ticked;
    std::stringstream words(list);
    std::string word;
    while (std::getline(words, word, ',')) {
        const std::string key(TrimSpaces(word));
        const int row = grid.RowOfKey(key);
        if (row == 0) throw UsageError(std::string(option) + ": '" + key + "' is not a database of the grid");
        ticked[static_cast<size_t>(row)] = true;
    }
    return ticked;
}

// Runs a command and turns what ends it into its exit status: a usage error 2, the end of the
// program its own code (3 by default), a reported error failedStatus.
template <class Command>
int RunWithExitStatus(Command&& command, int failedStatus) {
    try {
        return command();
    } catch (const UsageError& e) {
        std::cerr << e.what() << "\n";
        return kExitUsage;
    } catch (const ProgramEnded& e) {
        return e.ExitCode() == 0 ? kExitProgramEnded : e.ExitCode();
    } catch (const ComError& e) {
        std::cerr << "error " << e.Number() << ": " << e.Description() << "\n";
        return failedStatus;
    }
}

}  // namespace cv::cli
