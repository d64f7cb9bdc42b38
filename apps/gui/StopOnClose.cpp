#include "StopOnClose.h"

#include <QTimer>

#include "platform/ui/Ui.h"

namespace cv::gui {

StopOnClose::StopOnClose(builder::BuilderWindow& model, Ui& ui, QWidget& window)
    : model_(model), ui_(ui), window_(&window) {
    model_.SetStopRequest(&stop_);
    model_.AddObserver(*this);
}

StopOnClose::~StopOnClose() {
    model_.RemoveObserver(*this);
    model_.SetStopRequest(nullptr);
}

bool StopOnClose::MayClose() {
    if (!model_.IsRunning()) return true;
    // Once the stop is asked for (or while the question is open) a further close changes nothing.
    if (closeAfterRun_ || asking_) return false;
    asking_ = true;
    const MsgAnswer answer = ui_.MsgBox(kStopQuestion, MsgButtons::YesNo, MsgIcon::Question);
    asking_ = false;
    if (answer != MsgAnswer::Yes) return false;
    // Should the run have ended while the question was open, nothing is left to stop.
    if (!model_.IsRunning()) return true;
    closeAfterRun_ = true;
    stop_.Request();
    return false;
}

void StopOnClose::RunStateChanged(bool running) {
    if (running) {
        // Each run starts without a stop: a request belongs to the run it was made in.
        stop_.Clear();
        closeAfterRun_ = false;
        return;
    }
    if (!closeAfterRun_ || !window_) return;
    // The run is still unwinding when it reports its end; the close waits for the event loop.
    QTimer::singleShot(0, window_.data(), [window = window_] {
        if (window) window->close();
    });
}

}  // namespace cv::gui
