/*
 * Checks that the Qt user interface turns the program's message box, busy pointer and clipboard
 * calls into the matching Qt state. A message box blocks its caller, so a timer started beforehand
 * finds the open box, copies what it shows and presses a button. The answer then comes back
 * through the blocked call, and the test compares both the answer and the copied look with a table
 * of cases. The pointer and clipboard are read back from the application object.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QMessageBox>
#include <QTimer>

#include "GuiTestSupport.h"
#include "QtUi.h"

namespace cv::gui::test {
namespace {

// What a shown box looked like, read while it is open.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Shows a box through QtUi and answers it with `click` once it is up.
MsgAnswer ShowAndAnswer(QtUi& ui, const std::string& text, MsgButtons buttons, MsgIcon icon,
                        const std::string& title, QMessageBox::StandardButton click, SeenBox& seen) {
    QTimer answerer;
    answerer.setInterval(20);
    // The timer fires inside the event loop that the open box runs, while this function still
    // waits in MsgBox.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box is up yet, so the next tick, 20 ms later, looks again.
        if (!box) return;
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        answerer.stop();
        // The button must be one the box shows, since button() gives null for others.
        box->button(click)->click();
    });
    answerer.start();
    return ui.MsgBox(text, buttons, icon, title);
}

TEST(QtUi, MessageBoxesShowTheirTextTitleIconAndButtons) {
    struct Case {
        MsgButtons buttons;
        MsgIcon icon;
        std::string title;
        QMessageBox::StandardButton click;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon qtIcon;
        QString shownTitle;
        MsgAnswer answer;
    };
    // The first case passes an empty title and expects cvSQLBuilder2 in its place; the others
    // expect their own title unchanged.
    const Case cases[] = {
        {MsgButtons::OkOnly, MsgIcon::None, "", QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, "cvSQLBuilder2",
         MsgAnswer::Ok},
        {MsgButtons::YesNo, MsgIcon::Question, "Warning !!!!", QMessageBox::No, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Question, "Warning !!!!", MsgAnswer::No},
        {MsgButtons::RetryCancel, MsgIcon::Critical, "CV SQL Builder Error", QMessageBox::Retry,
         QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Critical, "CV SQL Builder Error", MsgAnswer::Retry},
        {MsgButtons::YesNoCancel, MsgIcon::Exclamation, "T", QMessageBox::Cancel,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, "T", MsgAnswer::Cancel},
        {MsgButtons::OkOnly, MsgIcon::Information, "CV SQL Builder", QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Information, "CV SQL Builder", MsgAnswer::Ok},
    };
    QtUi ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownTitle.toStdString());
        SeenBox seen;
        // The line break and the angle brackets must come through as plain characters, not be
        // normalised or taken as markup.
        EXPECT_EQ(ShowAndAnswer(ui, "Line one\r\nLine <two>", c.buttons, c.icon, c.title, c.click, seen), c.answer);
        EXPECT_EQ(seen.title, c.shownTitle);
        EXPECT_EQ(seen.text, "Line one\r\nLine <two>");
        EXPECT_EQ(seen.icon, c.qtIcon);
        EXPECT_EQ(seen.buttons, c.shown);
    }
}

TEST(QtUi, BusyPointerAndClipboard) {
    QtUi ui;
    ui.SetBusy(true);
    ui.SetBusy(true);
    // Qt gives null here when no override cursor is set, so this must hold before the shape is
    // read.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.SetBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // one restore undoes the repeated SetBusy(true)

    EXPECT_TRUE(ui.SetClipboardText("Provider=SQLOLEDB.1;Data Source=x\r\n"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Provider=SQLOLEDB.1;Data Source=x\r\n");
}

}  // namespace
}  // namespace cv::gui::test
