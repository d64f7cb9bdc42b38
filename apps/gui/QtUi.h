#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "platform/ui/Ui.h"

namespace cv::gui {

// The Ui of the window program: message boxes as QMessageBox, the busy pointer as the
// application's wait cursor, the system clipboard, and yields to the Qt event loop.
class QtUi : public Ui {
public:
    QtUi();

    // Boxes are shown over this window (it may be left unset before the window exists).
    void SetOwner(QWidget* owner) { owner_ = owner; }

    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OkOnly,
                     MsgIcon icon = MsgIcon::None, const std::string& title = {}) override;
    void SetBusy(bool busy) override;
    bool SetClipboardText(const std::string& text) override;
    // Runs pending events, but at most every few milliseconds: the runs yield after every row,
    // and running the event loop that often would cost more than the copy itself.
    void DoEvents() override;

    bool IsBusy() const { return busy_; }

private:
    QPointer<QWidget> owner_;
    QElapsedTimer sinceEvents_;
    bool busy_ = false;
};

}  // namespace cv::gui
