#pragma once

#include "builder/BuilderWindow.h"
#include "builder/RegistrySources.h"

namespace cv {
class Program;
}

namespace cv::builder {

// The window model over a started program: the program's registry seen as the runs' source
// connections and tables, and the window working through it. Both views (the Qt window and the
// command line) build one of these after start-up.
class ProgramWindow {
public:
    // statementLog, when given, hears every statement run on the SQL Server side.
    explicit ProgramWindow(Program& program, std::function<void(const std::string&)> statementLog = {});
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    BuilderWindow& Window() { return window_; }

private:
    RegistrySources sources_;
    BuilderWindow window_;
};

}  // namespace cv::builder
