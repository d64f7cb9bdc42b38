#pragma once

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "ElasticPanel.h"
#include "RunSummaryDialog.h"
#include "StopOnClose.h"
#include "builder/BuilderWindow.h"
#include "builder/WindowObserver.h"

namespace cv {
class Ui;
}

namespace cv::gui {

// The builder window: a view over the window model. It draws the model's grids, login script and
// option, passes the user's edits and button presses to the model, and follows the model's change
// notifications, so the history grows and the ticks move while a run is in progress. While a run
// is in progress the commands that would start another are disabled; closing the window then asks
// whether to stop the run, and the window closes once the run has stopped. After a build or copy
// the run's summary is shown beside the window.
class FrmSQLBuilder : public QWidget, private builder::WindowObserver {
public:
    // `ui` asks the question when the window is closed during a run.
    FrmSQLBuilder(builder::BuilderWindow& model, Ui& ui, QWidget* parent = nullptr);
    ~FrmSQLBuilder() override;

    // The window's design size in twips, as the controls' positions assume it.
    static constexpr int kWidthTwips = 13035;
    static constexpr int kHeightTwips = 8490;

    QTableWidget* Selections() const { return grdSelections_; }
    QTableWidget* History() const { return grdHistory_; }
    QPlainTextEdit* LoginScriptBox() const { return txtLoginScript_; }
    QCheckBox* ClearTableBox() const { return chkClearTable_; }
    // The buttons that start a command which keeps others out.
    const std::vector<QPushButton*>& RunButtons() const { return runButtons_; }
    // The summary of the last build or copy; nullptr until one has copied a table.
    RunSummaryDialog* RunSummary() const { return runSummary_; }
    const StopOnClose& StopControl() const { return *stopOnClose_; }
    // The history grid's menu entry that shows the last summary again.
    QAction* ShowSummaryAction() const { return showSummaryAction_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Refits a grid's columns when the panel gives it a new size or font.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FillSelections();
    void FillHistory();
    void Connect(QPushButton* button, builder::CommandResult (builder::BuilderWindow::*command)());

    // WindowObserver.
    void SelectionChanged(int row, int column) override;
    void HistoryChanged(builder::HistoryChange change, const builder::HistoryRow& newest) override;
    void LoginScriptChanged(const std::string& text) override;
    void ClearDestinationChanged(bool ticked) override;
    void RunStateChanged(bool running) override;

    void ShowSelectionCell(int row, int column);
    void ShowHistoryRow(int tableRow, const builder::HistoryRow& row);
    void OnSelectionItemChanged(QTableWidgetItem* item);
    void OnLoginScriptEdited();

    // Runs that end: a stop asked for by closing the window, and the summary after a build or copy.
    using Command = builder::CommandResult (builder::BuilderWindow::*)();
    void AddRunEndHooks(Ui& ui);
    void AfterRun(Command command, const std::string& rejectPath);
    void ShowRunSummary();

    builder::BuilderWindow& model_;
    ElasticPanel* panelBack_ = nullptr;
    QLabel* label1_ = nullptr;
    QPlainTextEdit* txtLoginScript_ = nullptr;
    QTableWidget* grdSelections_ = nullptr;
    QTableWidget* grdHistory_ = nullptr;
    QCheckBox* chkClearTable_ = nullptr;
    std::vector<QPushButton*> runButtons_;
    // Set while the view writes the model's state into a control, so the control's change signal
    // is not taken for a user edit.
    bool showing_ = false;

    std::unique_ptr<StopOnClose> stopOnClose_;
    RunSummaryDialog* runSummary_ = nullptr;
    QAction* showSummaryAction_ = nullptr;
};

}  // namespace cv::gui
