/*
 * Builds a small fixed-size dialog from twip measurements, centres it through an adapter that
 * reports and moves a Qt widget in twips, and starts a one-second timer. Each tick passes the
 * window titles and the label's current text to the shared check, which either lets the wait go on
 * with an updated text or ends it. The label itself holds the message between ticks, so there is
 * no separate copy to keep in step.
 */
#include "FrmSpooler.h"

#include <string>

#include "Twips.h"
#include "environment/CentreWindow.h"

namespace cv::gui {

namespace {

// CentreWindow's view of a Qt window: its frame size and position in twips.
class WidgetGeometry : public WindowGeometry {
public:
    WidgetGeometry(QWidget& widget, double dpi) : widget_(widget), dpi_(dpi) {}
    float WidthTwips() const override { return static_cast<float>(PixelsToTwips(widget_.frameGeometry().width(), dpi_)); }
    float HeightTwips() const override { return static_cast<float>(PixelsToTwips(widget_.frameGeometry().height(), dpi_)); }
    void MoveTo(float leftTwips, float topTwips) override {
        widget_.move(TwipsToPixels(leftTwips, dpi_), TwipsToPixels(topTwips, dpi_));
    }

private:
    QWidget& widget_;
    double dpi_;
};

}  // namespace

FrmSpooler::FrmSpooler(TopLevelWindows& windows, const WindowPlacement& placement, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), windows_(windows) {
    setObjectName("frmSpooler");
    setWindowTitle("Checking MAPI Spooler");
    setWindowIcon(QIcon::fromTheme("mail-send-receive"));
    const double dpi = ScreenDpi(owner);
    // There are 1440 twips to the inch, so at 96 dpi 4470 by 1245 twips is 298 by 83 pixels.
    setFixedSize(TwipsSize(4470, 1245, dpi));

    lblAction_ = new QLabel(kSpoolerWaitText, this);
    lblAction_->setObjectName("lblAction");
    lblAction_->setAlignment(Qt::AlignCenter);
    lblAction_->setGeometry(TwipsRect(120, 120, 4215, 495, dpi));

    btnClose_ = new QPushButton("Dismiss", this);
    btnClose_->setObjectName("btnClose");
    btnClose_->setGeometry(TwipsRect(840, 720, 2655, 375, dpi));
    btnClose_->setDefault(true);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::close);

    // Centring comes after setFixedSize because the adapter reports the window's size at the time
    // it is asked.
    WidgetGeometry geometry(*this, dpi);
    CentreWindow(geometry, placement);

    timer_ = new QTimer(this);
    timer_->setObjectName("Timer1");
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &FrmSpooler::SpoolerCheck);
    timer_->start();
}

void FrmSpooler::SpoolerCheck() {
    std::string message = lblAction_->text().toStdString();
    if (cv::SpoolerCheck(windows_.Titles(), message)) {
        lblAction_->setText(QString::fromStdString(message));
    } else {
        timer_->stop();
        close();
    }
}

}  // namespace cv::gui
