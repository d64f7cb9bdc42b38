#include "FrmSQLBuilder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Twips.h"
#include "WrapButton.h"
#include "platform/ComError.h"
#include "platform/ui/Ui.h"

namespace cv::gui {

namespace {

constexpr const char* kInstructions =
    "To use this facility, you will need a fully functional ADO-Access based Corvana system. Once you have that you "
    "need to use the KALTRO system to create verification CFG files for each database. Only when you have these "
    "files created should you use this system. You must also create a database generally called Ru2rOred, and setup "
    "a user called cvSuper with full read/write priviledges on the data. Then you can use this utility to transfer "
    "the data.";

bool IsTickColumn(int column) { return column != builder::kColDatabase; }

// The box keeps Windows line ends (CR LF); the text editor works with LF alone.
QString ToEditorText(const std::string& text) {
    return QString::fromStdString(text).replace("\r\n", "\n").replace('\r', '\n');
}

std::string FromEditorText(const QString& text) { return QString(text).replace('\n', "\r\n").toStdString(); }

// Colours are stored as the original's numbers: red in the low byte, then green, then blue.
QColor ToQColor(int32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

QTableWidget* NewGrid(int columns, QWidget* parent) {
    auto* grid = new QTableWidget(0, columns, parent);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the grid for the next control; the arrow keys move inside it.
    grid->setTabKeyNavigation(false);
    grid->setFocusPolicy(Qt::StrongFocus);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return grid;
}

// Columns as wide as their contents and header in the grid's present font, and any width to spare
// shared out in proportion, so that the columns follow both the window and the font.
void FitColumns(QTableWidget* grid) {
    // The header is given the grid's font each time: the panel changes the grid's font as the window
    // grows and shrinks, and a header left at a larger size would not shrink back with it.
    grid->horizontalHeader()->setFont(grid->font());
    // Rows as tall as the text needs, so the seven databases fit the grid's height.
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(grid->font()).height() + 6);
    grid->resizeColumnsToContents();
    const int columns = grid->columnCount();
    // The width inside the frame less a vertical scroll bar if the rows need one; the viewport's own
    // width can still be that of the old size and font here.
    const int inside = grid->height() - 2 * grid->frameWidth() - grid->horizontalHeader()->sizeHint().height();
    const bool scrolls = grid->verticalHeader()->length() > inside;
    const int available =
        grid->width() - 2 * grid->frameWidth() - (scrolls ? grid->verticalScrollBar()->sizeHint().width() : 0);
    int used = 0;
    for (int c = 0; c < columns; ++c) used += grid->columnWidth(c);
    if (used <= 0 || used >= available) return;
    int given = 0;
    for (int c = 0; c < columns; ++c) {
        const int width = c + 1 < columns ? grid->columnWidth(c) * available / used : available - given;
        grid->setColumnWidth(c, width);
        given += width;
    }
}

// The file the next run will list its refused rows in, as the run itself works it out; empty when
// the login script does not say (the run then reports the problem itself).
std::string RejectPathOf(const builder::BuilderWindow& model) {
    try {
        return model.RejectFilePath();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

FrmSQLBuilder::FrmSQLBuilder(builder::BuilderWindow& model, Ui& ui, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("frmSQLBuilder");
    setWindowTitle("Corvana SQL Dataset Builder");
    BuildControls();
    FillSelections();
    FillHistory();
    RunStateChanged(model_.IsRunning());
    model_.AddObserver(*this);
    AddRunEndHooks(ui);
}

FrmSQLBuilder::~FrmSQLBuilder() { model_.RemoveObserver(*this); }

void FrmSQLBuilder::BuildControls() {
    const double dpi = ScreenDpi(this);
    auto rect = [dpi](int left, int top, int width, int height) { return TwipsRect(left, top, width, height, dpi); };

    panelBack_ = new ElasticPanel(TwipsSize(kWidthTwips, kHeightTwips, dpi), this);
    panelBack_->setObjectName("panelBack");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panelBack_);
    resize(panelBack_->DesignSize());
    // Fonts do not shrink below their design size, and the design leaves the smaller buttons, the
    // option and the instructions no room to spare: a smaller window would cut their text.
    setMinimumSize(panelBack_->DesignSize());

    label1_ = new QLabel(kInstructions);
    label1_->setObjectName("Label1");
    label1_->setWordWrap(true);
    label1_->setFrameStyle(QFrame::Box | QFrame::Plain);
    label1_->setAutoFillBackground(true);
    QPalette white = label1_->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    label1_->setPalette(white);
    label1_->setMargin(4);
    panelBack_->AddChild(label1_, rect(720, 120, 11295, 1095));

    txtLoginScript_ = new QPlainTextEdit;
    txtLoginScript_->setObjectName("txtLoginScript");
    txtLoginScript_->setAccessibleName("Login Script");
    txtLoginScript_->setTabChangesFocus(true);
    txtLoginScript_->setPlainText(ToEditorText(model_.LoginScriptBox()));
    connect(txtLoginScript_, &QPlainTextEdit::textChanged, this, &FrmSQLBuilder::OnLoginScriptEdited);
    panelBack_->AddChild(txtLoginScript_, rect(720, 1560, 11295, 525));

    struct ButtonPlan {
        const char* name;
        const char* caption;
        QRect place;
        builder::CommandResult (builder::BuilderWindow::*command)();
        bool startsRun;
    };
    const auto button = [this](const ButtonPlan& plan) {
        auto* b = new WrapButton(plan.caption);
        b->setObjectName(plan.name);
        b->setFocusPolicy(Qt::StrongFocus);
        panelBack_->AddChild(b, plan.place);
        Connect(b, plan.command);
        if (plan.startsRun) runButtons_.push_back(b);
    };
    using W = builder::BuilderWindow;
    button({"btnClipBoard", "Copy to Clipboard", rect(12120, 1560, 855, 495), &W::CopyToClipboard, false});
    button({"btnSave", "Save Settings", rect(720, 2160, 1575, 375), &W::SaveSettings, false});
    button({"btnRead", "Load Settings", rect(2400, 2160, 1335, 375), &W::LoadSettings, true});
    button({"Command1", "Test Connection", rect(10560, 2160, 1455, 375), &W::TestConnection, true});

    grdSelections_ = NewGrid(builder::kSelectionColumns, nullptr);
    grdSelections_->setObjectName("grdSelections");
    panelBack_->AddChild(grdSelections_, rect(720, 2760, 11295, 2775));
    connect(grdSelections_, &QTableWidget::itemChanged, this, &FrmSQLBuilder::OnSelectionItemChanged);

    grdHistory_ = NewGrid(builder::kHistoryColumns, nullptr);
    grdHistory_->setObjectName("grdHistory");
    panelBack_->AddChild(grdHistory_, rect(720, 5760, 9975, 2535));

    button({"btnScanSet", "Prepare For Scan Update", rect(10920, 5760, 1815, 495), &W::PrepareForScanUpdate, true});

    chkClearTable_ = new QCheckBox("Clear Destination Table");
    chkClearTable_->setObjectName("chkClearTable");
    chkClearTable_->setChecked(model_.ClearDestinationTable());
    connect(chkClearTable_, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!showing_) model_.SetClearDestination(ticked);
    });
    panelBack_->AddChild(chkClearTable_, rect(11040, 6360, 1935, 495));

    button({"cmdConnect", "Build Database", rect(11040, 7440, 1695, 375), &W::BuildDatabase, true});
    button({"btnCopyStandard", "Copy Standard DB's", rect(11040, 7920, 1695, 375), &W::CopyStandardDbs, true});

    for (QTableWidget* grid : {grdSelections_, grdHistory_}) grid->installEventFilter(this);
}

bool FrmSQLBuilder::eventFilter(QObject* watched, QEvent* event) {
    auto* grid = qobject_cast<QTableWidget*>(watched);
    if (grid && (event->type() == QEvent::FontChange || event->type() == QEvent::Resize)) {
        // After the grid has handled the event itself, so that its viewport has the new size.
        QMetaObject::invokeMethod(this, [grid] { FitColumns(grid); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void FrmSQLBuilder::Connect(QPushButton* button, builder::CommandResult (builder::BuilderWindow::*command)()) {
    connect(button, &QPushButton::clicked, this, [this, command] {
        try {
            const std::string rejectPath = RejectPathOf(model_);
            (model_.*command)();
            AfterRun(command, rejectPath);
        } catch (const ProgramEnded& ended) {
            // A box has ended the program: leave the event loop with its status.
            hide();
            QCoreApplication::exit(ended.ExitCode());
        } catch (const std::exception& error) {
            // The commands report their own failures; this is only a last line so that nothing
            // escapes into the event loop.
            QMessageBox::critical(this, kProgramTitle, QString::fromStdString(error.what()));
        }
    });
}

void FrmSQLBuilder::FillSelections() {
    const builder::SelectionGrid& grid = model_.Selections();
    showing_ = true;
    QStringList headers;
    for (const char* header : builder::SelectionGrid::Headers()) headers << header;
    grdSelections_->setHorizontalHeaderLabels(headers);
    grdSelections_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grdSelections_->setRowCount(grid.DataRows());
    for (int r = 1; r <= grid.DataRows(); ++r) {
        for (int c = 0; c < builder::kSelectionColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(IsTickColumn(c) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                           : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grdSelections_->setItem(r - 1, c, item);
        }
    }
    showing_ = false;
    for (int r = 1; r <= grid.DataRows(); ++r) {
        for (int c = 0; c < builder::kSelectionColumns; ++c) ShowSelectionCell(r, c);
    }
    FitColumns(grdSelections_);
    grdSelections_->setCurrentCell(0, 0);
}

void FrmSQLBuilder::FillHistory() {
    QStringList headers;
    for (const char* header : builder::HistoryGrid::Headers()) headers << header;
    grdHistory_->setHorizontalHeaderLabels(headers);
    const builder::HistoryGrid& history = model_.HistoryRows();
    grdHistory_->setRowCount(history.DataRows());
    for (int r = 1; r <= history.DataRows(); ++r) ShowHistoryRow(r - 1, history.Row(r));
    FitColumns(grdHistory_);
}

void FrmSQLBuilder::ShowSelectionCell(int row, int column) {
    QTableWidgetItem* item = grdSelections_->item(row - 1, column);
    if (!item) return;
    showing_ = true;
    if (IsTickColumn(column)) {
        item->setCheckState(model_.Selections().Ticked(row, column) ? Qt::Checked : Qt::Unchecked);
    } else {
        item->setText(QString::fromStdString(model_.Selections().Key(row)));
    }
    showing_ = false;
}

void FrmSQLBuilder::ShowHistoryRow(int tableRow, const builder::HistoryRow& row) {
    for (int c = 0; c < builder::kHistoryColumns; ++c) {
        QTableWidgetItem* item = grdHistory_->item(tableRow, c);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grdHistory_->setItem(tableRow, c, item);
        }
        item->setText(QString::fromStdString(row.cells[c]));
        if (row.colours[c] != 0) item->setForeground(ToQColor(row.colours[c]));
    }
}

void FrmSQLBuilder::OnSelectionItemChanged(QTableWidgetItem* item) {
    if (showing_ || !IsTickColumn(item->column())) return;
    model_.SetTick(item->row() + 1, item->column(), item->checkState() == Qt::Checked);
}

void FrmSQLBuilder::OnLoginScriptEdited() {
    if (!showing_) model_.SetLoginScriptBox(FromEditorText(txtLoginScript_->toPlainText()));
}

void FrmSQLBuilder::SelectionChanged(int row, int column) { ShowSelectionCell(row, column); }

void FrmSQLBuilder::HistoryChanged(builder::HistoryChange change, const builder::HistoryRow& newest) {
    if (change == builder::HistoryChange::RowAdded) grdHistory_->insertRow(0);
    ShowHistoryRow(0, newest);
    FitColumns(grdHistory_);
}

void FrmSQLBuilder::LoginScriptChanged(const std::string& text) {
    const QString shown = ToEditorText(text);
    if (shown == txtLoginScript_->toPlainText()) return;
    showing_ = true;
    txtLoginScript_->setPlainText(shown);
    showing_ = false;
}

void FrmSQLBuilder::ClearDestinationChanged(bool ticked) {
    showing_ = true;
    chkClearTable_->setChecked(ticked);
    showing_ = false;
}

void FrmSQLBuilder::RunStateChanged(bool running) {
    for (auto* b : runButtons_) b->setEnabled(!running);
}

void FrmSQLBuilder::closeEvent(QCloseEvent* event) {
    // The running build is on the stack below this event: the window only closes once it has
    // stopped and returned.
    if (!stopOnClose_->MayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void FrmSQLBuilder::AddRunEndHooks(Ui& ui) {
    stopOnClose_ = std::make_unique<StopOnClose>(model_, ui, *this);
    // The summary can be shown again from the history grid after its window was closed.
    showSummaryAction_ = new QAction("Show Summary of the Last Run", grdHistory_);
    showSummaryAction_->setObjectName("actShowSummary");
    showSummaryAction_->setEnabled(false);
    connect(showSummaryAction_, &QAction::triggered, this, &FrmSQLBuilder::ShowRunSummary);
    grdHistory_->addAction(showSummaryAction_);
    grdHistory_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void FrmSQLBuilder::AfterRun(Command command, const std::string& rejectPath) {
    // A window closing after a stop shows nothing more.
    if (stopOnClose_->ClosingAfterRun()) return;
    QString caption;
    if (command == &builder::BuilderWindow::BuildDatabase) caption = "Build Database";
    if (command == &builder::BuilderWindow::CopyStandardDbs) caption = "Copy Standard DB's";
    // Only a build or copy that reached a table has anything to account for; the summary of an
    // earlier run stays on offer until then.
    if (caption.isEmpty() || model_.Summary().Tables().empty()) return;
    if (!runSummary_) runSummary_ = new RunSummaryDialog(this);
    runSummary_->ShowRun(caption, model_.Summary(), rejectPath);
    showSummaryAction_->setEnabled(true);
}

void FrmSQLBuilder::ShowRunSummary() {
    if (!runSummary_) return;
    runSummary_->show();
    runSummary_->raise();
    runSummary_->activateWindow();
}

}  // namespace cv::gui
