#pragma once

#include <QPointer>
#include <QWidget>

#include "builder/BuilderWindow.h"
#include "builder/WindowObserver.h"
#include "platform/StopRequest.h"

namespace cv {
class Ui;
}

namespace cv::gui {

// The question asked when the window is closed while a build or copy is running.
inline constexpr const char* kStopQuestion =
    "A build is running. Stop it after the current row and close the window?\r\n\r\n"
    "What has been copied is kept, the history and the reject file are completed, "
    "and the document sources are not stamped.";

// Lets the builder window be closed while a run is in progress. The run yields to the event loop,
// so the close arrives in the middle of it: the user is asked, and on Yes the run is asked to stop
// at its next row boundary. The window must outlive the run that is still on the stack, so it is
// not closed then: it closes once the run has returned. Answering No leaves the run going.
class StopOnClose : private builder::WindowObserver {
public:
    // The model reads the stop request this object owns for as long as the object lives.
    StopOnClose(builder::BuilderWindow& model, Ui& ui, QWidget& window);
    ~StopOnClose() override;
    StopOnClose(const StopOnClose&) = delete;
    StopOnClose& operator=(const StopOnClose&) = delete;

    // Decides a close of the window: true when it may close now (no run in progress); otherwise
    // asks, possibly requests the stop, and returns false.
    bool MayClose();

    // True from the Yes until the next run starts: the window closes as soon as the run returns.
    bool ClosingAfterRun() const { return closeAfterRun_; }
    const StopRequest& Request() const { return stop_; }

private:
    void RunStateChanged(bool running) override;

    builder::BuilderWindow& model_;
    Ui& ui_;
    QPointer<QWidget> window_;
    StopRequest stop_;
    bool closeAfterRun_ = false;
    bool asking_ = false;
};

}  // namespace cv::gui
