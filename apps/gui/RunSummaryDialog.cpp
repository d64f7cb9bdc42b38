/*
 * Shows the outcome of a run as a heading, a table with one row per copied table plus a total, and
 * a line about the reject file. The constructor builds the empty controls once; ShowRun then
 * refills them for each run, sizes the dialog to its contents and brings it to the front. The same
 * call stores a plain-text version, which the copy button puts on the clipboard.
 */
#include "RunSummaryDialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace cv::gui {

namespace {

// The order must match the cells AddAccountRow fills: three names, then four counts.
constexpr std::array<const char*, 7> kHeaders{"Database", "Source table", "SQL table", "Source rows",
                                              "Copied",   "Refused",      "Not copied"};
constexpr int kFirstCountColumn = 3;
// Refused is the third of the four counts, so it falls in column 3 + 2 = 5.
constexpr int kRefusedColumn = 5;

QTableWidgetItem* NameItem(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Counts are kept as numbers, so they line up to the right and read back without parsing.
QTableWidgetItem* CountItem(int64_t count) {
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, static_cast<qlonglong>(count));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The empty path is tested first, because the other two sentences name the file. One refusal reads
// "1 refused row is listed in" and three read "3 refused rows are listed in", followed by the
// path. The path is filled in last, so a percent sign followed by a digit in it is not taken for a
// marker.
QString RejectText(const TableAccount& total, const std::string& rejectPath) {
    const QString path = QString::fromStdString(rejectPath);
    if (rejectPath.empty()) return "No reject file was written.";
    if (total.refused == 0) return "No rows were refused; the reject file " + path + " lists none.";
    return QString("%1 refused %2 listed in %3")
        .arg(total.refused)
        .arg(total.refused == 1 ? "row is" : "rows are")
        .arg(path);
}

}  // namespace

RunSummaryDialog::RunSummaryDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgRunSummary");
    setWindowTitle("Run Summary");
    // Not modal, so the rest of the program stays usable while the summary is open.
    setModal(false);

    heading_ = new QLabel;
    heading_->setObjectName("lblSummaryHeading");
    heading_->setWordWrap(true);

    table_ = new QTableWidget(0, static_cast<int>(kHeaders.size()));
    table_->setObjectName("grdSummary");
    QStringList headers;
    for (const char* header : kHeaders) headers << header;
    table_->setHorizontalHeaderLabels(headers);
    table_->verticalHeader()->hide();
    // Rows as tall as the text needs, so a build's few dozen tables fit without much scrolling.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);

    rejectLine_ = new QLabel;
    rejectLine_->setObjectName("lblRejectFile");
    rejectLine_->setWordWrap(true);
    // The path is there to be copied into a file manager or an editor.
    rejectLine_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    copyButton_ = buttons->addButton("Copy to Clipboard", QDialogButtonBox::ActionRole);
    copyButton_->setObjectName("btnCopySummary");
    // The Close button has the reject role, so its click arrives here as rejected. Closing only
    // hides the dialog, which keeps its contents and can be shown again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(copyButton_, &QPushButton::clicked, this, [this] {
        // The text is read at the moment of the click, so it is that of the latest ShowRun.
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(plainText_);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(table_, 1);
    layout->addWidget(rejectLine_);
    layout->addWidget(buttons);
}

void RunSummaryDialog::ShowRun(const QString& command, const CopySummary& summary, const std::string& rejectPath) {
    const TableAccount total = summary.Total();
    // The first arg call fills %1 and %2 together; each later one fills the lowest marker left, so
    // the calls must stay in the order of the numbers.
    heading_->setText(QString("%1 ended at %2. %3 %4: %5 of %6 source rows copied, %7 refused, %8 not copied.")
                          .arg(command, QTime::currentTime().toString("HH:mm"))
                          .arg(summary.Tables().size())
                          .arg(summary.Tables().size() == 1 ? "table" : "tables")
                          .arg(total.copied)
                          .arg(total.sourceRows)
                          .arg(total.refused)
                          .arg(total.NotCopied()));

    // Dropping the rows deletes the previous run's items but keeps the column headers.
    table_->setRowCount(0);
    for (const TableAccount& account : summary.Tables()) AddAccountRow(account, false);
    AddAccountRow(total, true);
    table_->resizeColumnsToContents();

    rejectLine_->setText(RejectText(total, rejectPath));
    // Reads the reject line back from its label, so the label has to be set first.
    plainText_ = QString::fromStdString(summary.Text()) + rejectLine_->text() + "\n";

    // Large enough for every column and line where the screen allows, so nothing needs scrolling.
    int width = table_->verticalScrollBar()->sizeHint().width() + 2 * table_->frameWidth();
    // Relies on the columns having been fitted to the new contents above.
    for (int c = 0; c < table_->columnCount(); ++c) width += table_->columnWidth(c);
    // The row count includes the total, so a run over three tables needs room for four rows and
    // the header.
    const int tableHeight = table_->horizontalHeader()->sizeHint().height() + 2 * table_->frameWidth() +
                            table_->rowCount() * table_->verticalHeader()->defaultSectionSize();
    // The dialog's preferred height less the table's leaves what the heading, reject line, buttons
    // and layout spacing take up.
    const int otherHeight = sizeHint().height() - table_->sizeHint().height();
    // With the fallback rectangle the limits below are 1152 by 819 pixels. A computed width of 700
    // then gives 724, while 400 gives the minimum of 560.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    // The screen's limit wins over the minimum on a very small screen.
    resize(std::min(std::max(width + 24, 560), screen.width() * 9 / 10),
           std::min(std::max(tableHeight + otherHeight, 320), screen.height() * 8 / 10));
    // The table opens with no row highlighted and no current cell.
    table_->clearSelection();
    table_->setCurrentItem(nullptr);

    show();
    // The dialog may still be open behind another window from an earlier run, where show alone
    // would not bring it forward.
    raise();
    activateWindow();
}

// Appends one row at the bottom, so the caller adds the total last. The table takes ownership of
// the items. Every cell must be filled before the formatting loop, because item() returns null for
// an empty one.
void RunSummaryDialog::AddAccountRow(const TableAccount& account, bool isTotal) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    table_->setItem(row, 0, NameItem(account.database));
    table_->setItem(row, 1, NameItem(account.sourceTable));
    table_->setItem(row, 2, NameItem(account.sqlTable));
    const std::array<int64_t, 4> counts{account.sourceRows, account.copied, account.refused, account.NotCopied()};
    for (size_t i = 0; i < counts.size(); ++i)
        table_->setItem(row, kFirstCountColumn + static_cast<int>(i), CountItem(counts[i]));

    // Rows that did not all arrive stand out in red, as in the history; refusals in bold.
    for (int c = 0; c < table_->columnCount(); ++c) {
        QTableWidgetItem* item = table_->item(row, c);
        QFont font = item->font();
        // The total row is bold throughout; in a table's own row only the refused count is, and
        // only when it is above zero.
        font.setBold(isTotal || (c == kRefusedColumn && account.refused > 0));
        item->setFont(font);
        if (account.NotCopied() > 0) item->setForeground(QColor(255, 0, 0));
    }
}

}  // namespace cv::gui
