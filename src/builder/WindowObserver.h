#pragma once

#include <string>

#include "builder/HistoryGrid.h"

namespace cv::builder {

// Changes of the window model that a view follows: the Qt window repaints from them, the command
// line prints history rows as they come. Every method has an empty default.
class WindowObserver {
public:
    virtual ~WindowObserver() = default;
    virtual void SelectionChanged(int /*row*/, int /*column*/) {}
    virtual void HistoryChanged(HistoryChange /*change*/, const HistoryRow& /*newest*/) {}
    virtual void LoginScriptChanged(const std::string& /*text*/) {}
    virtual void ClearDestinationChanged(bool /*ticked*/) {}
    // A command that keeps others out has started (true) or ended (false).
    virtual void RunStateChanged(bool /*running*/) {}
};

}  // namespace cv::builder
