/*
 * Wires a builder window to a started program; sources_ is built before window_ because the setup
 * passed to the window carries its address.
 */
#include "builder/ProgramWindow.h"

#include "environment/Program.h"

namespace cv::builder {

ProgramWindow::ProgramWindow(Program& program, std::function<void(const std::string&)> statementLog)
    : sources_(program.data),
      window_(BuilderSetup{program.ui, program.drives, program.codePage, program.settings.DataSetPassword.Reveal(),
                           program.config.ProviderKind, &sources_, &sources_, std::move(statementLog)}) {}

}  // namespace cv::builder
