// How a build ends in the window: stopped by closing the window, and the summary shown after it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "QtUi.h"
#include "RunSummaryDialog.h"
#include "StopOnClose.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace cv::gui::test {
namespace {

// The window on a sample installation whose main tables have `rows` rows, with the login script
// pointing at an embedded target.
struct RunOnSample {
    SampleProgram sample{false};
    std::unique_ptr<GuiProgram> gui;
    std::string target;

    explicit RunOnSample(int64_t rows) {
        WriteSample(sample.C(), rows);
        gui = std::make_unique<GuiProgram>(*sample.program);
        target = sample.temp / "target.db";
        Window().LoginScriptBox()->setPlainText(QString::fromStdString("Provider=SQLite;Data Source=Z:" + target + "\n"));
        Window().show();
    }

    FrmSQLBuilder& Window() { return gui->Window(); }
    builder::BuilderWindow& Model() { return gui->Model(); }

    int64_t TargetCount(const std::string& table) {
        ado::Connection check(sample.program->drives);
        check.Open("Provider=SQLite;Data Source=Z:" + target);
        ado::Recordset rows;
        rows.Open("SELECT COUNT(*) AS N FROM [" + table + "]", check);
        return std::stoll(rows.Fields().Item("N").Value().CStr());
    }

    // The data lines of the reject file (its header line left out).
    std::vector<std::string> RejectLines() {
        std::ifstream in(target + ".rejects.tsv");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }

    bool HistoryHas(const std::string& table, const std::string& action) {
        const builder::HistoryGrid& history = Model().HistoryRows();
        for (int r = 1; r <= history.DataRows(); ++r) {
            if (history.Row(r).cells[1] == table && history.Row(r).cells[2] == action) return true;
        }
        return false;
    }
};

// The table whose copy is in progress: the newest history row is its "Starting Transfer".
std::string TableBeingCopied(const builder::HistoryGrid& history) {
    if (history.DataRows() == 0 || history.Row(1).cells[2] != "Starting Transfer") return {};
    return history.Row(1).cells[1];
}

// Closing the window while a build copies asks first; No keeps the run going, Yes stops it at the
// next row boundary with every saved row kept and accounted for, and the window closes once the
// build has returned, never under it.
TEST(StopOnClose, ClosingDuringABuildStopsItAtARowBoundaryAndThenCloses) {
    // The copy yields every 50 ms; a main table this large takes several times that, so its first
    // yield comes in the middle of it.
    RunOnSample s(20000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.Window()));
    s.sample.ui.QueueAnswers({MsgAnswer::No, MsgAnswer::Yes});

    int yields = 0;
    int yieldsAfterNo = 0;
    bool stopAsked = false;
    std::string stoppedTable;
    std::vector<bool> closed;
    s.sample.ui.OnDoEvents([&] {
        ++yields;
        if (yields == 1) {
            closed.push_back(s.Window().close());
            EXPECT_FALSE(s.Window().StopControl().Request().Requested());
        } else if (const std::string copying = TableBeingCopied(s.Model().HistoryRows());
                   !stopAsked && (copying == "NEWMAIN" || copying == "HISTORY")) {
            closed.push_back(s.Window().close());
            stopAsked = true;
            stoppedTable = copying;
            EXPECT_TRUE(s.Window().StopControl().Request().Requested());
        } else if (stopAsked) {
            // A further close while the run winds down asks nothing more (the script has no answer).
            closed.push_back(s.Window().close());
        } else {
            ++yieldsAfterNo;
        }
        EXPECT_TRUE(s.Window().isVisible());
    });
    QTest::mouseClick(Button(s.Window(), "cmdConnect"), Qt::LeftButton);
    s.sample.ui.OnDoEvents({});

    ASSERT_TRUE(s.sample.ui.Faults().empty()) << ::testing::PrintToString(s.sample.ui.Faults());
    EXPECT_TRUE(stopAsked);
    EXPECT_GT(yieldsAfterNo, 0);
    EXPECT_TRUE(std::none_of(closed.begin(), closed.end(), [](bool c) { return c; }));
    std::vector<MsgAnswer> answers;
    for (const RecordedBox& box : s.sample.ui.Boxes()) {
        if (box.text != kStopQuestion) continue;
        EXPECT_EQ(box.buttons, MsgButtons::YesNo);
        EXPECT_EQ(box.icon, MsgIcon::Question);
        answers.push_back(box.answer);
    }
    EXPECT_EQ(answers, (std::vector<MsgAnswer>{MsgAnswer::No, MsgAnswer::Yes}));

    // The run has returned; the window closes from the event loop, and shows no summary on its way.
    EXPECT_FALSE(s.Model().IsRunning());
    EXPECT_TRUE(WaitFor([&] { return !s.Window().isVisible(); }));
    EXPECT_EQ(s.Window().RunSummary(), nullptr);

    // The history says where the run stopped and what it did not reach.
    const builder::HistoryGrid& history = s.Model().HistoryRows();
    EXPECT_EQ(history.Row(1).cells[2], "Stopped on request");
    EXPECT_NE(history.Row(1).cells[3].find("ARCHDB"), std::string::npos) << history.Row(1).cells[3];
    EXPECT_TRUE(history.Row(1).IsRed());
    EXPECT_TRUE(s.HistoryHas(stoppedTable, "Stopped on request"));

    // Stopped inside the large table: part of it is saved, and every table holds exactly the rows
    // the summary counts as copied.
    const CopySummary& summary = s.Model().Summary();
    const auto stopped = std::find_if(summary.Tables().begin(), summary.Tables().end(),
                                      [&](const TableAccount& t) { return t.sourceTable == stoppedTable; });
    ASSERT_NE(stopped, summary.Tables().end()) << stoppedTable;
    EXPECT_GT(stopped->copied, 0);
    EXPECT_GT(stopped->NotCopied(), 0);
    for (const TableAccount& table : summary.Tables()) EXPECT_EQ(s.TargetCount(table.sqlTable), table.copied) << table.sqlTable;
    EXPECT_EQ(static_cast<int64_t>(s.RejectLines().size()), summary.Total().refused);

    // The next run starts without the old stop request, runs to its end and shows its summary.
    s.Window().show();
    for (int r = 1; r <= 7; ++r) {
        s.Model().SetTick(r, builder::kColCreate, r == 2);
        s.Model().SetTick(r, builder::kColTransfer, r == 2);
    }
    QTest::mouseClick(Button(s.Window(), "cmdConnect"), Qt::LeftButton);
    EXPECT_NE(s.Model().HistoryRows().Row(1).cells[2], "Stopped on request");
    ASSERT_FALSE(summary.Tables().empty());
    for (const TableAccount& table : summary.Tables()) EXPECT_EQ(table.NotCopied(), 0) << table.sqlTable;
    EXPECT_NE(s.Window().RunSummary(), nullptr);
    EXPECT_TRUE(s.Window().isVisible());
}

// The same with the window program's own Ui: the close comes from the window system while the
// run yields to the event loop, the question is a real box, and the window closes after the run.
TEST(StopOnClose, TheWindowSystemsCloseDuringABuildIsAnsweredWithARealBox) {
    TempFolder temp;
    WriteSample(temp / "c", 20000);
    DriveMap drives(temp / "drives", temp / "unc");
    drives.MapDrive('C', temp / "c");
    QtUi ui;
    Program program(ui, std::move(drives), CodePage(), UserSettings{});
    GuiProgram gui(program);
    FrmSQLBuilder& window = gui.Window();
    ui.SetOwner(&window);
    const std::string target = temp / "target.db";
    window.LoginScriptBox()->setPlainText(QString::fromStdString("Provider=SQLite;Data Source=Z:" + target + "\n"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Stand in for the user: one presses OK on the run's boxes and Yes on the question; the other
    // closes the window once the main table's copy is under way. Two timers, since a timer does
    // not fire again while its own handler waits in a box.
    std::vector<QMessageBox::StandardButtons> questions;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        const bool isQuestion = box->text() == QString(kStopQuestion);
        if (isQuestion) questions.push_back(box->standardButtons());
        box->button(isQuestion ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    bool closeSent = false;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // A window under an open box takes no close, as for a person.
        if (closeSent || QApplication::activeModalWidget() != nullptr) return;
        if (TableBeingCopied(gui.Model().HistoryRows()) != "NEWMAIN") return;
        closeSent = true;
        // The window system's close: refused while the run goes on.
        EXPECT_FALSE(window.windowHandle()->close());
        EXPECT_TRUE(window.isVisible());
    });
    answerer.start();
    user.start();
    QTest::mouseClick(Button(window, "cmdConnect"), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }));
    user.stop();
    answerer.stop();

    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], QMessageBox::Yes | QMessageBox::No);
    EXPECT_FALSE(gui.Model().IsRunning());
    EXPECT_EQ(gui.Model().HistoryRows().Row(1).cells[2], "Stopped on request");
    const CopySummary& summary = gui.Model().Summary();
    ASSERT_FALSE(summary.Tables().empty());
    EXPECT_EQ(summary.Tables().back().sourceTable, "NEWMAIN");
    EXPECT_GT(summary.Tables().back().NotCopied(), 0);
}

// After a build the window shows its summary: one line per copied table with the model's counts,
// a total and where the refused rows are listed. A command that copies nothing leaves it alone,
// and the history grid's menu shows it again.
TEST(RunSummary, ShownAfterABuildWithTheCountsAndTheRejectFile) {
    RunOnSample s(3);
    EXPECT_FALSE(s.Window().ShowSummaryAction()->isEnabled());
    QTest::mouseClick(Button(s.Window(), "cmdConnect"), Qt::LeftButton);
    ASSERT_TRUE(s.sample.ui.Faults().empty()) << ::testing::PrintToString(s.sample.ui.Faults());

    RunSummaryDialog* dialog = s.Window().RunSummary();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->Heading()->text().startsWith("Build Database ended at "));

    const CopySummary& summary = s.Model().Summary();
    QTableWidget* table = dialog->Table();
    ASSERT_EQ(table->rowCount(), static_cast<int>(summary.Tables().size()) + 1);
    const auto count = [&](int row, int column) { return table->item(row, column)->data(Qt::DisplayRole).toLongLong(); };
    for (int r = 0; r < static_cast<int>(summary.Tables().size()); ++r) {
        const TableAccount& account = summary.Tables()[static_cast<size_t>(r)];
        SCOPED_TRACE(account.sqlTable);
        EXPECT_EQ(table->item(r, 0)->text().toStdString(), account.database);
        EXPECT_EQ(table->item(r, 1)->text().toStdString(), account.sourceTable);
        EXPECT_EQ(table->item(r, 2)->text().toStdString(), account.sqlTable);
        EXPECT_EQ(count(r, 3), account.sourceRows);
        EXPECT_EQ(count(r, 4), account.copied);
        EXPECT_EQ(count(r, 5), account.refused);
        EXPECT_EQ(count(r, 6), 0);
    }
    const int totalRow = table->rowCount() - 1;
    const TableAccount total = summary.Total();
    EXPECT_EQ(table->item(totalRow, 0)->text(), "Total");
    EXPECT_EQ(count(totalRow, 4), total.copied);
    EXPECT_EQ(count(totalRow, 5), total.refused);
    EXPECT_TRUE(table->item(totalRow, 0)->font().bold());

    // The sample has rows the target refuses; the line names them and the file they are in.
    ASSERT_GT(total.refused, 0);
    const QString rejectPath = QString::fromStdString(s.target + ".rejects.tsv");
    EXPECT_EQ(dialog->RejectLine()->text(), QString("%1 refused rows are listed in %2").arg(total.refused).arg(rejectPath));
    EXPECT_EQ(static_cast<int64_t>(s.RejectLines().size()), total.refused);

    dialog->CopyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dialog->PlainText());
    EXPECT_TRUE(dialog->PlainText().contains("Total"));
    EXPECT_TRUE(dialog->PlainText().endsWith(rejectPath + "\n"));

    // Test Connection and a copy that transfers nothing do not bring it back or empty it; the menu
    // shows it again.
    const int rows = table->rowCount();
    dialog->close();
    QTest::mouseClick(Button(s.Window(), "Command1"), Qt::LeftButton);
    QTest::mouseClick(Button(s.Window(), "btnCopyStandard"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(s.Window().ShowSummaryAction()->isEnabled());
    s.Window().ShowSummaryAction()->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(table->rowCount(), rows);
}

// A picture of the summary on a real display, for the eye.
TEST(X11RunSummary, ScreenshotOfTheSummaryAfterABuild) {
    RunOnSample s(3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.Window()));
    QTest::mouseClick(Button(s.Window(), "cmdConnect"), Qt::LeftButton);
    RunSummaryDialog* dialog = s.Window().RunSummary();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::qWait(300);

    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR", QString::fromStdString(s.sample.temp.Path().string()));
    const QString shot = folder + "/cvsqlbuilder-summary.png";
    ASSERT_TRUE(dialog->grab().save(shot, "PNG")) << shot.toStdString();
    const QImage image(shot);
    EXPECT_GE(image.width(), 560);
    EXPECT_GT(image.height(), 200);
}

}  // namespace
}  // namespace cv::gui::test
