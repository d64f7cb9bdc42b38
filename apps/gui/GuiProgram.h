#pragma once

#include <memory>

#include "FrmSQLBuilder.h"
#include "builder/ProgramWindow.h"
#include "environment/Program.h"

namespace cv::gui {

// The window program put together: start-up runs first (a fatal failure shows its box and throws
// ProgramEnded before any window exists), then the window model is set up over the program's
// registry, and the builder window is created at the top-left corner of the screen.
class GuiProgram {
public:
    // Runs the start-up sequence on `program`; the caller shows Window() afterwards.
    explicit GuiProgram(Program& program);

    builder::BuilderWindow& Model() { return model_->Window(); }
    FrmSQLBuilder& Window() { return *window_; }

private:
    Program& program_;
    std::unique_ptr<builder::ProgramWindow> model_;
    std::unique_ptr<FrmSQLBuilder> window_;
};

// The screen's size in twips, for the window placement defaults.
ScreenSize PrimaryScreenSize();

}  // namespace cv::gui
