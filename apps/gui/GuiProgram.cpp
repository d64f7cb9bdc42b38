/*
 * Assembles the window program in dependency order and measures the primary screen in twips;
 * without a screen, ScreenSize keeps its own default values.
 */
#include "GuiProgram.h"

#include <QGuiApplication>
#include <QScreen>

#include "Twips.h"
#include "environment/StartEnvironment.h"

namespace cv::gui {

GuiProgram::GuiProgram(Program& program) : program_(program) {
    StartEnvironment(program_);
    // The builder window holds a reference into this model, so the model is created first and, as
    // the earlier member, destroyed last.
    model_ = std::make_unique<builder::ProgramWindow>(program_);
    window_ = std::make_unique<FrmSQLBuilder>(model_->Window(), program_.ui);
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
