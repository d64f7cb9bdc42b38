#pragma once

#include "builder/BuilderWindow.h"

namespace cv::builder {

// Marks a command as the one run in progress for its lifetime; when another run is already in
// progress it does not start, and Started() tells the command to do nothing.
class BuilderWindow::RunScope {
public:
    explicit RunScope(BuilderWindow& window) : window_(window), started_(window.BeginRun()) {}
    ~RunScope() {
        if (started_) window_.EndRun();
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    bool Started() const { return started_; }

private:
    BuilderWindow& window_;
    bool started_;
};

}  // namespace cv::builder
