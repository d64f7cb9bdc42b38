#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cv {

// The title by which the mail spooler's window is recognised, compared without regard to case.
inline constexpr const char* kSpoolerTitle = "WMS SPOOLER";
// The wait window's message at start, and the length at which it stops growing.
inline constexpr const char* kSpoolerWaitText = "Waiting for MAPI Spooler";
inline constexpr size_t kSpoolerTextLimit = 40;

// The titles of the display's top-level windows, in the order the display lists them. Where there
// is no display the list is empty, so no spooler is ever found.
class TopLevelWindows {
public:
    virtual ~TopLevelWindows() = default;
    virtual std::vector<std::string> Titles() = 0;
};

bool IsSpoolerTitle(std::string_view title);

// One check of the wait window: true while a spooler window exists, and then one "." is added to
// the message until it reaches the length limit. False means the spooler is gone and the wait
// window should close; the message is left as it is.
bool SpoolerCheck(const std::vector<std::string>& titles, std::string& message);

}  // namespace cv
