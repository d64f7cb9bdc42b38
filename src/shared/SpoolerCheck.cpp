/*
 * Finds out from window titles whether the spooler still runs and lengthens the caller's message
 * while it does.
 */
#include "shared/SpoolerCheck.h"

#include <algorithm>

#include "platform/TextCase.h"

namespace cv {

bool IsSpoolerTitle(std::string_view title) { return UpperCase(title) == kSpoolerTitle; }

bool SpoolerCheck(const std::vector<std::string>& titles, std::string& message) {
    const bool found = std::any_of(titles.begin(), titles.end(), [](const std::string& t) { return IsSpoolerTitle(t); });
    // The 24-character start text takes 16 dots to reach 40.
    if (found && message.size() < kSpoolerTextLimit) message += '.';
    return found;
}

}  // namespace cv
