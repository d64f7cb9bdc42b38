/*
 * Carries out the program's user-interface requests with Qt: message boxes, the wait cursor, the
 * clipboard and event processing. The busy flag links two of them: it limits SetBusy to one cursor
 * override and tells MsgBox whether to lay an arrow over it. A clock started in the constructor
 * spaces out the event processing.
 */
#include "QtUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <utility>
#include <vector>

#include "platform/ui/MsgBoxRules.h"

namespace cv::gui {

namespace {

// Events are run at most this often during a run; often enough for the window to feel live.
constexpr qint64 kEventIntervalMs = 25;

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical: return QMessageBox::Critical;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::Exclamation: return QMessageBox::Warning;
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ToQtButton(MsgAnswer answer) {
    switch (answer) {
        case MsgAnswer::Ok: return QMessageBox::Ok;
        case MsgAnswer::Cancel: return QMessageBox::Cancel;
        case MsgAnswer::Abort: return QMessageBox::Abort;
        case MsgAnswer::Retry: return QMessageBox::Retry;
        case MsgAnswer::Ignore: return QMessageBox::Ignore;
        case MsgAnswer::Yes: return QMessageBox::Yes;
        case MsgAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}  // namespace

QtUi::QtUi() { sinceEvents_.start(); }

MsgAnswer QtUi::MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) {
    QMessageBox box(owner_);
    box.setWindowTitle(QString::fromStdString(title.empty() ? std::string(kProgramTitle) : title));
    box.setText(QString::fromStdString(text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(ToQtIcon(icon));

    std::vector<std::pair<QMessageBox::StandardButton, MsgAnswer>> choices;
    for (MsgAnswer answer : AnswersOf(buttons)) {
        const auto button = ToQtButton(answer);
        box.addButton(button);
        // Pairs each button with its answer so the click can be translated back below; AnswersOf
        // must give at least one, as the first becomes the default.
        choices.emplace_back(button, answer);
    }
    box.setDefaultButton(choices.front().first);
    // Escape and the close box give the answer that changes nothing.
    box.setEscapeButton(box.button(ToQtButton(SafeAnswer(buttons))));

    // The box is answered with the normal pointer even while a run shows the busy one.
    if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    // Override cursors form a stack, so this removes the arrow and the wait cursor beneath shows
    // again.
    if (busy_) QApplication::restoreOverrideCursor();

    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, answer] : choices) {
        if (button == clicked) return answer;
    }
    // Reached when the box ended without a click on one of the listed buttons.
    return SafeAnswer(buttons);
}

void QtUi::SetBusy(bool busy) {
    // A repeated SetBusy(true) would push a second wait cursor, which a single SetBusy(false)
    // could not remove.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

bool QtUi::SetClipboardText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(QString::fromStdString(text));
    return true;
}

void QtUi::DoEvents() {
    // A call 10 ms after the last processing returns at once; one after 25 ms goes through.
    if (sinceEvents_.elapsed() < kEventIntervalMs) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Counted from the end of the processing, so slow events do not make the next call due
    // immediately.
    sinceEvents_.restart();
}

}  // namespace cv::gui
