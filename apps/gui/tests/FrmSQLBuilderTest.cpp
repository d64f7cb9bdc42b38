/*
 * Drives the builder window as a user would, with key and mouse events on a sample installation,
 * and compares what the widgets show with what the model holds. The fixture starts a fresh program
 * and shows its window for each test, while message boxes go to a recording test interface that
 * also supplies queued answers. The tests go from the start state and layout through single
 * actions to a full build, a failed one and a start-up that ends before a window appears.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <set>

#include "GuiTestSupport.h"
#include "Twips.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace cv::gui::test {
namespace {

// The window on a started sample installation.
struct WindowOnSample : ::testing::Test {
    // gui is built on sample's program, so it is declared after sample and destroyed before it.
    SampleProgram sample;
    std::unique_ptr<GuiProgram> gui;

    void SetUp() override {
        gui = std::make_unique<GuiProgram>(*sample.program);
        // Any box at start-up stops the test here, with its text in the failure message.
        ASSERT_TRUE(sample.ui.Boxes().empty()) << ::testing::PrintToString(sample.ui.BoxTexts());
        Window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    }

    FrmSQLBuilder& Window() { return gui->Window(); }
    builder::BuilderWindow& Model() { return gui->Model(); }
    bool Checked(int row, int column) {
        return Window().Selections()->item(row, column)->checkState() == Qt::Checked;
    }
};

// Pins the start state row by row, since the build and tick tests below rely on this row order and
// on the first two columns being ticked.
TEST_F(WindowOnSample, StartsWithTheSevenSelectionRowsAndAnEmptyHistory) {
    EXPECT_EQ(Window().windowTitle(), "Corvana SQL Dataset Builder");
    EXPECT_EQ(Window().pos(), QPoint(0, 0));

    QTableWidget* grid = Window().Selections();
    const QStringList headers{"Create", "Transfer", "Database", "Create Success", "Xfer Success"};
    ASSERT_EQ(grid->columnCount(), 5);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), headers[c]);
    EXPECT_TRUE(grid->horizontalHeaderItem(0)->textAlignment() & Qt::AlignLeft);

    const QStringList keys{"TALDB", "ARCHDB", "SCANDB", "PARTSDB", "LOGDB", "KELMSDB", "NIMBODB"};
    ASSERT_EQ(grid->rowCount(), 7);
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(grid->item(r, 2)->text(), keys[r]);
        EXPECT_FALSE(grid->item(r, 2)->flags() & Qt::ItemIsUserCheckable);
        for (int c : {0, 1, 3, 4}) {
            EXPECT_TRUE(grid->item(r, c)->flags() & Qt::ItemIsUserCheckable);
            // Create and Transfer start ticked, the two success columns clear.
            EXPECT_EQ(Checked(r, c), c < 2) << r << "," << c;
        }
    }

    QTableWidget* history = Window().History();
    EXPECT_EQ(history->rowCount(), 0);
    ASSERT_EQ(history->columnCount(), 4);
    const QStringList historyHeaders{"Database", "Table", "Action", "Comment"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(history->horizontalHeaderItem(c)->text(), historyHeaders[c]);

    EXPECT_FALSE(Window().ClearTableBox()->isChecked());
    EXPECT_EQ(Window().LoginScriptBox()->toPlainText().toStdString(),
              "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Ru2ROred;Data Source=localhost\n");
}

// Compares each control's geometry with its twips figures, converted at the window's own
// resolution so the test does not depend on one screen. For btnClipBoard at 96 dpi that is 12120 *
// 96 / 1440 = 808 pixels from the left, and its 855 twips are 57 pixels of width.
TEST_F(WindowOnSample, EveryControlSitsAtItsPlaceWithItsCaption) {
    struct Control {
        const char* name;
        const char* caption;
        int left, top, width, height;
    };
    const Control controls[] = {
        {"Label1", nullptr, 720, 120, 11295, 1095},
        {"txtLoginScript", nullptr, 720, 1560, 11295, 525},
        {"btnClipBoard", "Copy to Clipboard", 12120, 1560, 855, 495},
        {"btnSave", "Save Settings", 720, 2160, 1575, 375},
        {"btnRead", "Load Settings", 2400, 2160, 1335, 375},
        {"Command1", "Test Connection", 10560, 2160, 1455, 375},
        {"grdSelections", nullptr, 720, 2760, 11295, 2775},
        {"grdHistory", nullptr, 720, 5760, 9975, 2535},
        {"btnScanSet", "Prepare For Scan Update", 10920, 5760, 1815, 495},
        {"chkClearTable", "Clear Destination Table", 11040, 6360, 1935, 495},
        {"cmdConnect", "Build Database", 11040, 7440, 1695, 375},
        {"btnCopyStandard", "Copy Standard DB's", 11040, 7920, 1695, 375},
    };
    const double dpi = ScreenDpi(&Window());
    EXPECT_EQ(Window().size(), TwipsSize(FrmSQLBuilder::kWidthTwips, FrmSQLBuilder::kHeightTwips, dpi));
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = Window().findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), TwipsRect(c.left, c.top, c.width, c.height, dpi));
        // The check box is a QAbstractButton too, so its caption is compared as well; the rows
        // without a caption are no buttons.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text(), c.caption);
        }
    }
    auto* label = Window().findChild<QLabel*>("Label1");
    EXPECT_TRUE(label->text().startsWith("To use this facility, you will need a fully functional ADO-Access"));
    EXPECT_TRUE(label->text().endsWith("Then you can use this utility to transfer the data."));

    // The elastic panel keeps every control's proportional place when the window is resized.
    auto* grid = Window().Selections();
    const QRect before = grid->geometry();
    const QSize designSize = Window().size();
    Window().resize(designSize * 2);
    // The layout may follow the resize only when events are handled, so the test waits for it; the
    // tolerances below leave room for rounding the edges.
    ASSERT_TRUE(WaitFor([&] { return grid->geometry().width() > before.width(); }));
    EXPECT_NEAR(grid->geometry().x(), before.x() * 2, 1);
    EXPECT_NEAR(grid->geometry().width(), before.width() * 2, 2);
    EXPECT_NEAR(grid->geometry().height(), before.height() * 2, 2);
}

// Rows are inserted at index 0, so after three additions the first one sits at row 2. The comment
// and colour calls name no row: they work on row 0 alone.
TEST_F(WindowOnSample, HistoryRowsArriveOnTopAndTheNewestTakesCommentAndColour) {
    Model().AddRow("TALDB", "FIRST", "Create", "");
    Model().AddRow("TALDB", "SECOND", "Create", "");
    Model().AddRow("ARCHDB", "THIRD", "Transfer", "started");
    QTableWidget* history = Window().History();
    ASSERT_EQ(history->rowCount(), 3);
    EXPECT_EQ(history->item(0, 1)->text(), "THIRD");
    EXPECT_EQ(history->item(2, 1)->text(), "FIRST");

    Model().SetNewestComment("12 rows");
    Model().SetNewestComment("Transfer Aborted");
    EXPECT_EQ(history->item(0, 3)->text(), "Transfer Aborted");
    EXPECT_EQ(history->item(1, 3)->text(), "");

    Model().ColourNewestRed();
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(history->item(0, c)->foreground().color(), QColor(255, 0, 0));
        EXPECT_NE(history->item(1, c)->foreground().color(), QColor(255, 0, 0));
    }
}

// Checks ticks in both directions: a key press in the grid must reach the model, and a change made
// by the button must show in the grid.
TEST_F(WindowOnSample, TicksFollowTheUserAndPrepareForScanUpdate) {
    // Keyboard: Space on the current cell toggles its tick in the model.
    QTableWidget* grid = Window().Selections();
    grid->setFocus();
    grid->setCurrentCell(1, 0);
    QTest::keyClick(grid, Qt::Key_Space);
    // The model numbers these rows from 1, the grid from 0: row 1 there is row 2 here.
    EXPECT_FALSE(Model().Selections().Ticked(2, builder::kColCreate));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(Model().Selections().Ticked(2, builder::kColCreate));

    QTest::mouseClick(Button(Window(), "btnScanSet"), Qt::LeftButton);
    for (int r = 0; r < 7; ++r) {
        EXPECT_FALSE(Checked(r, 0)) << r;
        // Only the Transfer tick of the third row, SCANDB, is left on.
        EXPECT_EQ(Checked(r, 1), r == 2) << r;
        EXPECT_FALSE(Checked(r, 3)) << r;
    }

    Window().ClearTableBox()->click();
    EXPECT_TRUE(Model().ClearDestinationTable());
}

// Line ends change on the way: the box's single \n is \r\n in the model, the file gets a further
// \r\n after the text, and loading gives the text back without trailing line ends.
TEST_F(WindowOnSample, SaveAndLoadSettingsRoundTripThroughTheWindow) {
    QPlainTextEdit* box = Window().LoginScriptBox();
    box->setPlainText("Provider=SQLite;Data Source=C:\\saved.db\n");
    EXPECT_EQ(Model().LoginScriptBox(), "Provider=SQLite;Data Source=C:\\saved.db\r\n");
    QTest::mouseClick(Button(Window(), "btnSave"), Qt::LeftButton);
    EXPECT_EQ(ReadBytes(sample.C() / "sqlset.ini"), "Provider=SQLite;Data Source=C:\\saved.db\r\n\r\n");

    // Overwritten first, so that the text found afterwards can only come from the file.
    box->setPlainText("something else");
    QTest::mouseClick(Button(Window(), "btnRead"), Qt::LeftButton);
    EXPECT_EQ(box->toPlainText(), "Provider=SQLite;Data Source=C:\\saved.db");
    EXPECT_EQ(Model().LoginScriptBox(), "Provider=SQLite;Data Source=C:\\saved.db");
    EXPECT_TRUE(sample.ui.Boxes().empty()) << ::testing::PrintToString(sample.ui.BoxTexts());
}

// Walks the focus chain, which is a ring, once round from the login box, and collects the controls
// that Tab can stop at.
TEST_F(WindowOnSample, GridsAndEveryButtonAreInTheTabChain) {
    std::set<QString> reached;
    QWidget* start = Window().LoginScriptBox();
    QWidget* w = start;
    do {
        if (w->focusPolicy() & Qt::TabFocus && w->isEnabled()) reached.insert(w->objectName());
        w = w->nextInFocusChain();
    } while (w != start);
    for (const char* name : {"txtLoginScript", "btnClipBoard", "btnSave", "btnRead", "Command1", "grdSelections",
                             "grdHistory", "btnScanSet", "chkClearTable", "cmdConnect", "btnCopyStandard"}) {
        EXPECT_TRUE(reached.count(name)) << name;
    }
    // Tab leaves the grid instead of moving between its cells.
    EXPECT_FALSE(Window().Selections()->tabKeyNavigation());
    EXPECT_TRUE(Window().LoginScriptBox()->tabChangesFocus());
}

// A whole build into a SQLite file, watched from inside. The callback runs whenever the run
// yields, samples the state of the window and counts what must not happen; the checks come after
// the click, which returns only when the run is over.
TEST_F(WindowOnSample, BuildDatabaseFillsTheHistoryLiveWithTheRunButtonsDisabled) {
    const std::string target = sample.temp / "target.db";
    Window().LoginScriptBox()->setPlainText(QString::fromStdString("Provider=SQLite;Data Source=Z:" + target + "\n"));

    int yields = 0;
    int yieldsWithEnabledButtons = 0;
    int closedDuringRun = 0;
    // Closing during the run asks whether to stop; No keeps the run going.
    sample.ui.QueueAnswer(MsgAnswer::No);
    std::vector<int> historySizes;
    sample.ui.OnDoEvents([&] {
        ++yields;
        // Only the first yield tries to close, since just one answer is queued.
        if (yields == 1) closedDuringRun += Window().close() ? 1 : 0;
        for (QPushButton* b : Window().RunButtons()) yieldsWithEnabledButtons += b->isEnabled() ? 1 : 0;
        historySizes.push_back(Window().History()->rowCount());
        // Handles pending events as a live window would, which gives them a chance to disturb the
        // run.
        QCoreApplication::processEvents();
    });
    QTest::mouseClick(Button(Window(), "cmdConnect"), Qt::LeftButton);

    ASSERT_TRUE(sample.ui.Faults().empty()) << ::testing::PrintToString(sample.ui.Faults());
    // One confirmation box per row, in grid order (the sample's awkward rows add the copy's own boxes).
    std::vector<std::string> confirmations;
    for (const std::string& text : sample.ui.BoxTexts()) {
        if (text.rfind("Press Ok", 0) == 0) confirmations.push_back(text);
    }
    const std::vector<std::string> expected{
        "Press Ok to do transfer of TALDB",   "Press Ok to do transfer of ARCHDB", "Press Ok to do transfer of SCANDB",
        "Press Ok to do transfer of PARTSDB", "Press Ok to do transfer of LOGDB",  "Press Ok to do transfer of KELMSDB",
        "Press Ok to do transfer of NIMBODB"};
    EXPECT_EQ(confirmations, expected);

    EXPECT_GT(yields, 0);
    EXPECT_EQ(yieldsWithEnabledButtons, 0);
    EXPECT_EQ(closedDuringRun, 0);
    EXPECT_TRUE(Window().isVisible());
    ASSERT_FALSE(historySizes.empty());
    EXPECT_LT(historySizes.front(), historySizes.back());  // the view grew while the run was going
    for (QPushButton* b : Window().RunButtons()) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(sample.ui.IsBusy());

    EXPECT_EQ(Window().History()->rowCount(), Model().HistoryRows().DataRows());
    EXPECT_GT(Window().History()->rowCount(), 7);
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(Checked(r, 0), false) << r;
        EXPECT_EQ(Checked(r, 1), false) << r;
        EXPECT_EQ(Checked(r, 3), true) << r;
        EXPECT_EQ(Checked(r, 4), true) << r;
    }

    // The rows reached the target, with the document sources stamped.
    ado::Connection check(sample.program->drives);
    // Reads the target through a connection of its own, with the program's drive map so that Z:
    // leads to the same place.
    check.Open("Provider=SQLite;Data Source=Z:" + target);
    ado::Recordset rows;
    rows.Open("SELECT COUNT(*) AS N FROM [NEWMAIN] WHERE [DBSOURCE]='MAIN'", check);
    EXPECT_EQ(rows.Fields().Item("N").Value().CStr(), "3");
}

// A build that cannot connect must leave the window usable: buttons enabled, busy state off, run
// flag cleared.
TEST_F(WindowOnSample, AFailedBuildIsReportedAndTheRunButtonsComeBack) {
    // Nothing listens on port 1: the build connection cannot be opened.
    Window().LoginScriptBox()->setPlainText(
        "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Ru2ROred;Data Source=127.0.0.1,1\n");
    QTest::mouseClick(Button(Window(), "cmdConnect"), Qt::LeftButton);

    EXPECT_FALSE(sample.ui.Boxes().empty());
    for (QPushButton* b : Window().RunButtons()) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(sample.ui.IsBusy());
    EXPECT_FALSE(Model().IsRunning());
    // Rows not reached keep their ticks.
    EXPECT_TRUE(Checked(0, 0));
    EXPECT_FALSE(Checked(0, 3));
    // With no run going the window closes without a question; no answer is queued for one.
    EXPECT_TRUE(Window().close());
}

// Uses no fixture, because the fixture's set-up expects a start without boxes. The configuration
// is written before GuiProgram is built, so that the start meets it and the constructor throws
// ProgramEnded.
TEST(FrmSQLBuilderStart, AFatalStartUpShowsOneBoxAndNoWindow) {
    SampleProgram sample;
    std::ofstream(sample.C() / "MANPATW.CFG", std::ios::binary)
        << "C:\\Corvana\\Local\r\nC:\\Corvana\\Central\r\nC:\\Corvana\\Central\\data\r\n\r\n";
    EXPECT_THROW(GuiProgram gui(*sample.program), ProgramEnded);
    ASSERT_EQ(sample.ui.Boxes().size(), 1u);
    EXPECT_EQ(sample.ui.Boxes()[0].text,
              "This version only supports ADO Connections\r\nSet your Database and Provider in Local Configuration");
    // topLevelWidgets lists hidden widgets too, so a form left behind unshown would also be found.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "frmSQLBuilder");
}

}  // namespace
}  // namespace cv::gui::test
