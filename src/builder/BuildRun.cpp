#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "builder/BuilderWindow.h"
#include "builder/RunScope.h"
#include "builder/SourceMarkers.h"
#include "dbaccess/SqlTableName.h"
#include "platform/StopRequest.h"
#include "platform/ado/Recordset.h"
#include "platform/os/DriveMap.h"
#include "platform/ui/Ui.h"
#include "schema/SqlSchema.h"
#include "transfer/BuildStamps.h"
#include "transfer/RejectList.h"
#include "transfer/SqlNameClash.h"
#include "transfer/TransferDb.h"

namespace cv::builder {

namespace {

// Shows the busy pointer for a scope; the normal pointer comes back however the scope ends.
class BusyPointer {
public:
    explicit BusyPointer(Ui& ui) : ui_(ui) { ui_.SetBusy(true); }
    ~BusyPointer() { ui_.SetBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Ui& ui_;
};

// Copy Standard DB's addresses the main database by its registry key, not the grid's TALDB.
constexpr std::array<const char*, 7> kStandardKeys{"MAINDB", "ARCHDB", "SCANDB", "PARTSDB", "LOGDB", "KELMSDB", "NIMBODB"};

constexpr const char* kErrorTitle = "CV SQL Builder Error";

// Stops a run before it writes anything when a table of a database it touches would land in the
// SQL table of another source table. Every database of the data set is looked at (keys), ticked or
// not: an unticked one's table may already be in the target, and the run would drop or fill it.
bool StoppedBySqlNameClash(RunContext& run, const std::vector<std::string>& keys,
                           const std::vector<std::string>& touchedKeys) {
    if (touchedKeys.empty()) return false;
    const auto clash = FindSqlNameClash(ListSourceTables(run.sources, keys), touchedKeys, run.providerKind);
    if (!clash) return false;
    run.ui.MsgBox(SqlNameClashMessage(*clash), MsgButtons::OkOnly, MsgIcon::Critical, kErrorTitle);
    return true;
}

void ReportTargetInUse(Ui& ui, const char* command) {
    ui.MsgBox(std::string(command) +
                  " stopped: another build is writing into this target. Wait for it to end, then try again. "
                  "Nothing in the target was changed.",
              MsgButtons::OkOnly, MsgIcon::Critical, kErrorTitle);
}

// Opens the holder, a connection of its own, and takes the target with it for the whole run,
// stamps included: the run's other connections come and go, and none of them asks for the lock,
// so they never shut each other out. nullptr when another run holds the target.
std::unique_ptr<ado::Connection> HoldTarget(std::unique_ptr<ado::Connection> holder, const std::string& login,
                                            const SqlLogin& sqlLogin) {
    holder->Open(login, sqlLogin.user, sqlLogin.password);
    if (holder->TryLockTarget()) return holder;
    holder->Close();
    return nullptr;
}

}  // namespace

RunContext BuilderWindow::MakeRunContext() {
    if (!setup_.sources) throw std::logic_error("the builder window was set up without source connections");
    RunContext context{setup_.ui, *setup_.sources, *this, setup_.providerKind, progress_};
    context.rejects = rejects_ ? &*rejects_ : nullptr;
    context.summary = &summary_;
    context.stop = stop_;
    return context;
}

std::string BuilderWindow::RejectFilePath() const {
    if (!rejectPath_.empty()) return rejectPath_;
    // verify reads the file from the same place, worked out by the same function.
    return DefaultRejectFilePath(LoginScript(), setup_.drives);
}

bool BuilderWindow::AnyTransferTicked() const {
    for (int r = 1; r <= selections_.DataRows(); ++r)
        if (selections_.Ticked(r, kColTransfer)) return true;
    return false;
}

void BuilderWindow::ForgetAccounts() {
    summary_.Clear();
    rejects_.reset();
}

// Each run's reject file lists that run's refused rows only, so it is started afresh (header line
// only) by every run that transfers; a run that transfers nothing leaves it alone. Only a run that
// holds the target starts it: the file beside the target may belong to the run holding it now.
void BuilderWindow::StartRejectFile() {
    if (!AnyTransferTicked()) return;
    rejects_.emplace(RejectFilePath());
    rejects_->Start();
}

void BuilderWindow::CloseRejectFile() {
    if (!rejects_ || !rejects_->IsOpen()) return;
    rejects_->Close();
    const std::string shortfall = rejects_->Shortfall();
    if (shortfall.empty()) return;
    summary_.SetRejectListShortfall(shortfall);
    AddRow("n/a", "n/a", "Reject file incomplete", shortfall);
    ColourNewestRed();
}

bool BuilderWindow::StopBeforeRow(int row, const std::vector<std::string>& keys) {
    if (stop_ == nullptr || !stop_->Requested()) return false;
    std::string left;
    for (size_t i = static_cast<size_t>(row - 1); i < keys.size(); ++i) {
        if (!selections_.Ticked(static_cast<int>(i) + 1, kColCreate) &&
            !selections_.Ticked(static_cast<int>(i) + 1, kColTransfer))
            continue;
        left += (left.empty() ? "" : ", ") + keys[i];
    }
    AddRow("n/a", "n/a", "Stopped on request", left.empty() ? "Nothing left to do" : "Not reached: " + left);
    ColourNewestRed();
    return true;
}

PendingMarkers BuilderWindow::PrepareSourceTables() {
    if (!setup_.tables) throw std::logic_error("the builder window was set up without table access");
    const std::vector<SourceMarkerFix>& fixes = SourceMarkerFixes();
    PendingMarkers pending;
    std::string currentKey;
    bool closeAfter = false;
    for (size_t i = 0; i < fixes.size(); ++i) {
        const SourceMarkerFix& fix = fixes[i];
        OpenedTable opened = setup_.tables->OpenDBTable(fix.table, fix.key);
        // Only the state before the first statement on a database decides whether the build
        // hands its connection back: later openings find it open because of this build.
        if (currentKey != fix.key) {
            currentKey = fix.key;
            closeAfter = opened.wasClosed;
        }
        if (opened.connection.IsReadOnly()) {
            // A source that cannot be written keeps its markers; its SQL copy gets them instead.
            if (!pending.Any(fix.key))
                AddRow(fix.key, "n/a", "Source database is read-only", "Markers will be filled in its SQL copy");
            pending.Add(fix);
        } else {
            const std::string table = opened.connection.QuoteIdentifier(opened.table);
            opened.connection.Execute("UPDATE " + table + " SET " + fix.assignment + " WHERE " + fix.condition);
        }
        const bool lastOfDatabase = i + 1 == fixes.size() || currentKey != fixes[i + 1].key;
        if (lastOfDatabase && closeAfter) setup_.tables->CloseDBTable(currentKey);
    }
    return pending;
}

void BuilderWindow::FillMarkersInSqlCopies(const PendingMarkers& pending, const std::string& key) {
    const auto quoteSqlCopy = [&](const std::string& table) {
        return buildConnection_->QuoteIdentifier(SqlTableName(key, table, true, setup_.providerKind));
    };
    for (const auto& update : pending.UpdatesFor(key, quoteSqlCopy)) {
        int32_t changed = 0;
        buildConnection_->Execute(update.statement, &changed);
        AddRow(key, SqlTableName(key, update.sourceTable, true, setup_.providerKind), "Markers filled in the SQL copy",
               std::to_string(changed) + " rows changed");
        setup_.ui.DoEvents();
    }
}

// Stamps the document source on every row of the NEWMAIN tables. A build of some databases only
// leaves the others' NEWMAIN tables out of a new target; their stamps are skipped with a history row
// instead of failing a build whose copy went well. Any other failure of a stamp stops the build.
void BuilderWindow::SetDocumentSources(const std::string& login) {
    auto connection = NewTargetConnection();
    connection->Open(login, Login().user, Login().password);
    for (const BuildStamp& stamp : BuildStamps()) {
        if (stamp.onlyWhereMissing) continue;  // source markers, filled with each database's copy
        if (!DoesSQLTableExist(*connection, stamp.sqlTable)) {
            AddRow("n/a", stamp.sqlTable, "DBSOURCE stamp skipped", "No such table in the target");
            continue;
        }
        connection->Execute(StampStatement(stamp));
        setup_.ui.DoEvents();
    }
    connection->Close();
}

void BuilderWindow::ReleaseBuildConnection() {
    buildCatalog_.reset();
    for (auto* slot : {&buildConnection_, &slot_}) {
        if (*slot && (*slot)->State() != 0) {
            try {
                (*slot)->Close();
            } catch (const ComError&) {
                // The connection is dropped below whether or not the engine closed it cleanly.
            }
        }
        slot->reset();
    }
}

void BuilderWindow::ReportBuildFailure(const ComError& error) {
    setup_.ui.MsgBox("Build Database stopped: " + error.Description() + "\r\nError " + std::to_string(error.Number()),
                     MsgButtons::OkOnly, MsgIcon::Critical, "CV SQL Builder Error");
}

CommandResult BuilderWindow::BuildDatabase() {
    RunScope run(*this);
    if (!run.Started()) return CommandResult::Refused;

    buildCatalog_ = std::make_unique<ado::Catalog>();
    buildConnection_ = NewTargetConnection();
    const std::string login = LoginScript();
    BusyPointer busy(setup_.ui);
    std::unique_ptr<ado::Connection> targetHold;
    ForgetAccounts();
    try {
        RunContext context = MakeRunContext();
        std::vector<std::string> keys, tickedKeys;
        for (int r = 1; r <= selections_.DataRows(); ++r) {
            keys.push_back(selections_.Key(r));
            if (selections_.Ticked(r, kColCreate) || selections_.Ticked(r, kColTransfer))
                tickedKeys.push_back(selections_.Key(r));
        }
        if (StoppedBySqlNameClash(context, keys, tickedKeys)) {
            ReleaseBuildConnection();
            return CommandResult::Failed;
        }
        const PendingMarkers pendingMarkers = PrepareSourceTables();
        buildConnection_->Open(login, Login().user, Login().password);
        targetHold = HoldTarget(NewTargetConnection(), login, Login());
        if (!targetHold) {
            ReleaseBuildConnection();
            ReportTargetInUse(setup_.ui, "Build Database");
            return CommandResult::Failed;
        }
        StartRejectFile();
        context.rejects = rejects_ ? &*rejects_ : nullptr;
        buildCatalog_->SetActiveConnection(*buildConnection_);

        for (int r = 1; r <= selections_.DataRows(); ++r) {
            // Stopped between databases (and, inside a transfer, between rows): what was copied
            // stays, the source stamps are not run.
            if (StopBeforeRow(r, keys)) {
                ReleaseBuildConnection();
                return CommandResult::Failed;
            }
            const std::string key = selections_.Key(r);
            if (selections_.Ticked(r, kColCreate)) {
                VerifySQLDatabase(context, key, *buildCatalog_, *buildConnection_);
                SetTick(r, kColCreate, false);
                SetTick(r, kColCreateSuccess, true);
                setup_.ui.DoEvents();
            }
            setup_.ui.MsgBox("Press Ok to do transfer of " + key, MsgButtons::OkOnly);
            if (selections_.Ticked(r, kColTransfer)) {
                if (!TransferDb(context, key)) {
                    // The target failed and its box has been shown: every later step would meet
                    // the same fault, each with a box of its own.
                    ReleaseBuildConnection();
                    return CommandResult::Failed;
                }
                FillMarkersInSqlCopies(pendingMarkers, key);
                SetTick(r, kColTransfer, false);
                SetTick(r, kColXferSuccess, true);
                setup_.ui.DoEvents();
            }
        }
        if (StopBeforeRow(selections_.DataRows() + 1, keys)) {
            ReleaseBuildConnection();
            return CommandResult::Failed;
        }
        ReleaseBuildConnection();
        SetDocumentSources(login);
    } catch (const ComError& e) {
        ReleaseBuildConnection();
        ReportBuildFailure(e);
        return CommandResult::Failed;
    } catch (...) {
        // Ending the program (or a fault) still leaves no SQL Server connection behind.
        ReleaseBuildConnection();
        throw;
    }
    return CommandResult::Done;
}

CommandResult BuilderWindow::CopyStandardDbs() {
    RunScope run(*this);
    if (!run.Started()) return CommandResult::Refused;
    ForgetAccounts();
    RunContext context = MakeRunContext();
    const std::vector<std::string> keys(kStandardKeys.begin(), kStandardKeys.end());
    std::vector<std::string> tickedKeys;
    for (int r = 1; r <= selections_.DataRows() && r <= static_cast<int>(kStandardKeys.size()); ++r) {
        if (selections_.Ticked(r, kColTransfer)) tickedKeys.emplace_back(kStandardKeys[static_cast<size_t>(r - 1)]);
    }
    if (StoppedBySqlNameClash(context, keys, tickedKeys)) return CommandResult::Failed;
    std::unique_ptr<ado::Connection> targetHold;
    try {
        targetHold = HoldTarget(NewTargetConnection(), LoginScript(), Login());
        if (!targetHold) {
            ReportTargetInUse(setup_.ui, "Copy Standard DB's");
            return CommandResult::Failed;
        }
    } catch (const ComError&) {
        // A target that cannot be reached is reported by each transfer run, as before.
    }
    try {
        StartRejectFile();
    } catch (const ComError& e) {
        ReportBuildFailure(e);
        return CommandResult::Failed;
    }
    context.rejects = rejects_ ? &*rejects_ : nullptr;
    try {
        for (int r = 1; r <= selections_.DataRows() && r <= static_cast<int>(kStandardKeys.size()); ++r) {
            if (StopBeforeRow(r, keys)) {
                ReleaseBuildConnection();
                return CommandResult::Failed;
            }
            // Each database's transfer opens its own connection, so one that loses the target
            // leaves the next to try again with its own box.
            if (selections_.Ticked(r, kColTransfer)) TransferDb(context, kStandardKeys[static_cast<size_t>(r - 1)]);
        }
    } catch (...) {
        ReleaseBuildConnection();
        throw;
    }
    // Nothing uses the transfer's SQL Server connection after the copy, so it is not left open.
    ReleaseBuildConnection();
    return CommandResult::Done;
}

}  // namespace cv::builder
