/*
 * Holds the builder window's state and passes each change on to the registered observers, so a
 * view follows the model without polling it. Edits store the new value first and notify
 * afterwards. Commands that count as runs are bracketed by BeginRun and EndRun, which keep a
 * second run out. New SQL Server connections are created unopened in one place, so each gets the
 * same drive map and statement log.
 */
#include "builder/BuilderWindow.h"

#include <algorithm>

#include "builder/LoginScript.h"
#include "builder/RunScope.h"
#include "platform/ui/Ui.h"

namespace cv::builder {

BuilderWindow::BuilderWindow(BuilderSetup setup) : setup_(std::move(setup)), loginScript_(DefaultLoginScript()) {
    history_.SetListener([this](HistoryChange change, const HistoryRow& row) {
        for (auto* observer : observers_) observer->HistoryChanged(change, row);
    });
}

BuilderWindow::~BuilderWindow() {
    // The catalogue goes before the connections it was bound to.
    buildCatalog_.reset();
    // The loop borrows raw pointers; the unique_ptr members free the connections afterwards. An
    // exception leaving a destructor would end the program, hence the catch around each Close.
    for (auto* connection : {buildConnection_.get(), slot_.get()}) {
        if (connection && connection->State() != 0) {
            try {
                connection->Close();
            } catch (const ComError&) {
                // Nothing can be reported while the window goes away; the session is freed anyway.
            }
        }
    }
}

void BuilderWindow::SetTick(int row, int column, bool ticked) {
    selections_.SetTicked(row, column, ticked);
    for (auto* observer : observers_) observer->SelectionChanged(row, column);
}

void BuilderWindow::SetLoginScriptBox(std::string text) {
    loginScript_ = std::move(text);
    for (auto* observer : observers_) observer->LoginScriptChanged(loginScript_);
}

void BuilderWindow::SetClearDestination(bool ticked) {
    clearDestination_ = ticked;
    for (auto* observer : observers_) observer->ClearDestinationChanged(ticked);
}

// The pointer is not owned, so an observer must be removed before it dies. One added twice is told
// twice, and a single removal drops both entries. The list must not change during a notification,
// because the loops walk it directly.
void BuilderWindow::AddObserver(WindowObserver& observer) { observers_.push_back(&observer); }

void BuilderWindow::RemoveObserver(WindowObserver& observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
}

bool BuilderWindow::BeginRun() {
    if (running_) return false;
    running_ = true;
    // The flag is already set here, so an observer that tries to start a run from this call is
    // refused.
    for (auto* observer : observers_) observer->RunStateChanged(true);
    return true;
}

void BuilderWindow::EndRun() {
    // Closing may add a red history row, so it comes before observers hear that the run ended.
    CloseRejectFile();
    running_ = false;
    for (auto* observer : observers_) observer->RunStateChanged(false);
}

std::string BuilderWindow::LoginScript() const { return ConnectionText(loginScript_); }

SqlLogin BuilderWindow::Login() const {
    SqlLogin login;
    login.password = setup_.dataSetPassword;
    return login;
}

// The returned reference is valid until the next call, which closes and replaces the connection.
ado::Connection& BuilderWindow::NewSqlConnection() {
    if (slot_ && slot_->State() != 0) slot_->Close();
    slot_ = NewTargetConnection();
    return *slot_;
}

std::unique_ptr<ado::Connection> BuilderWindow::NewTargetConnection() const {
    auto connection = std::make_unique<ado::Connection>(setup_.drives);
    if (setup_.statementLog) connection->SetStatementLog(setup_.statementLog);
    return connection;
}

void BuilderWindow::AddRow(const std::string& database, const std::string& table, const std::string& action,
                           const std::string& comment) {
    history_.AddRow(database, table, action, comment);
}

void BuilderWindow::SetNewestComment(const std::string& comment) { history_.SetNewestComment(comment); }

void BuilderWindow::ColourNewestRed() { history_.ColourNewestRed(); }

CommandResult BuilderWindow::PrepareForScanUpdate() {
    RunScope run(*this);
    if (!run.Started()) return CommandResult::Refused;
    const int scanRow = selections_.RowOfKey("SCANDB");
    for (int r = 1; r <= selections_.DataRows(); ++r) {
        SetTick(r, kColCreate, false);
        // With SCANDB in row 3, row 3 alone keeps a transfer tick.
        SetTick(r, kColTransfer, r == scanRow);
    }
    return CommandResult::Done;
}

CommandResult BuilderWindow::CopyToClipboard() {
    // Copies the box text as typed, not the connection text LoginScript() derives from it.
    if (!setup_.ui.SetClipboardText(loginScript_)) {
        setup_.ui.MsgBox("The login script was not copied: there is no clipboard here.", MsgButtons::OkOnly,
                         MsgIcon::Exclamation, "CV SQL Builder");
        return CommandResult::Failed;
    }
    setup_.ui.MsgBox("Login Script Copied to clipboard", MsgButtons::OkOnly, MsgIcon::Information, "CV SQL Builder");
    return CommandResult::Done;
}

}  // namespace cv::builder
