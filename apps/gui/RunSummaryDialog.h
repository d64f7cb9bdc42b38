#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <string>

#include "transfer/CopySummary.h"

namespace cv::gui {

// The accounts of the last build or copy in a window of its own: per table the source rows, the
// rows copied, refused and not copied, a total line, and the file that lists the refused rows.
// It is shown after the run and waits for nothing, so the builder window stays usable beside it.
class RunSummaryDialog : public QDialog {
public:
    explicit RunSummaryDialog(QWidget* parent = nullptr);

    // Fills the window with the accounts of the run `command` (its button's caption) and shows it.
    void ShowRun(const QString& command, const CopySummary& summary, const std::string& rejectPath);

    QLabel* Heading() const { return heading_; }
    QTableWidget* Table() const { return table_; }
    QLabel* RejectLine() const { return rejectLine_; }
    QPushButton* CopyButton() const { return copyButton_; }
    // The summary as plain aligned text, with the reject file line: what Copy puts on the clipboard.
    QString PlainText() const { return plainText_; }

private:
    void AddAccountRow(const TableAccount& account, bool isTotal);

    QLabel* heading_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* rejectLine_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QString plainText_;
};

}  // namespace cv::gui
