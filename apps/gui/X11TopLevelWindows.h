#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shared/SpoolerCheck.h"

struct xcb_connection_t;

namespace cv::gui {

// The top-level windows of the X11 display named by DISPLAY: the root window's children, whose
// titles come from _NET_WM_NAME (UTF-8) or else WM_NAME (Latin-1). Client windows that a window
// manager has put into frames are found through the manager's client list as well. With no
// display, or one that cannot be reached, the list is empty.
class X11TopLevelWindows : public TopLevelWindows {
public:
    explicit X11TopLevelWindows(const char* display = nullptr);
    ~X11TopLevelWindows() override;
    X11TopLevelWindows(const X11TopLevelWindows&) = delete;
    X11TopLevelWindows& operator=(const X11TopLevelWindows&) = delete;

    bool Connected() const { return connection_ != nullptr; }
    std::vector<std::string> Titles() override;

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
};

}  // namespace cv::gui
