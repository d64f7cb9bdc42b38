#pragma once

#include <string>

namespace cv {

// The X clipboard as a command-line program sees it: text goes to xclip or xsel, whichever is
// found first on the search path. Without a display or without either tool there is no clipboard.
class SystemClipboard {
public:
    SystemClipboard(std::string display, std::string searchPath);

    // Reads DISPLAY and PATH.
    static SystemClipboard FromEnvironment();

    // True when a tool took the text and ended without error.
    bool SetText(const std::string& text) const;

private:
    std::string display_;
    std::string searchPath_;
};

}  // namespace cv
