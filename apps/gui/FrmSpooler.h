#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "environment/WindowPlacement.h"
#include "shared/SpoolerCheck.h"

namespace cv::gui {

// The small window that waits while the mail spooler runs: once a second it looks for a
// top-level window titled WMS SPOOLER, adds a dot to its message while there is one and closes
// itself once there is none. "Dismiss" closes it at any time. It has no close box of its own.
class FrmSpooler : public QDialog {
public:
    FrmSpooler(TopLevelWindows& windows, const WindowPlacement& placement, QWidget* owner = nullptr);

    // The check the timer runs; public so that it can also be run on demand.
    void SpoolerCheck();

    QLabel* Message() const { return lblAction_; }
    QPushButton* DismissButton() const { return btnClose_; }
    QTimer* Timer() const { return timer_; }

private:
    TopLevelWindows& windows_;
    QLabel* lblAction_;
    QPushButton* btnClose_;
    QTimer* timer_;
};

}  // namespace cv::gui
