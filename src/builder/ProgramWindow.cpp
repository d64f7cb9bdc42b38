#include "builder/ProgramWindow.h"

#include "environment/Program.h"

namespace cv::builder {

ProgramWindow::ProgramWindow(Program& program)
    : sources_(program.data),
      window_(BuilderSetup{program.ui, program.drives, program.codePage, program.settings.DataSetPassword.Reveal(),
                           program.config.ProviderKind, &sources_, &sources_}) {}

}  // namespace cv::builder
