#include "GuiProgram.h"

#include <QGuiApplication>
#include <QScreen>

#include "Twips.h"
#include "environment/StartEnvironment.h"

namespace cv::gui {

GuiProgram::GuiProgram(Program& program) : program_(program) {
    StartEnvironment(program_);
    sources_ = std::make_unique<builder::RegistrySources>(program_.data);
    model_ = std::make_unique<builder::BuilderWindow>(builder::BuilderSetup{
        program_.ui, program_.drives, program_.codePage, program_.settings.DataSetPassword.Reveal(),
        program_.config.ProviderKind, sources_.get(), sources_.get()});
    window_ = std::make_unique<FrmSQLBuilder>(*model_);
    window_->move(0, 0);
}

ScreenSize PrimaryScreenSize() {
    ScreenSize size;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const double dpi = screen->logicalDotsPerInch();
        size.WidthTwips = static_cast<int32_t>(PixelsToTwips(screen->size().width(), dpi));
        size.HeightTwips = static_cast<int32_t>(PixelsToTwips(screen->size().height(), dpi));
    }
    return size;
}

}  // namespace cv::gui
