#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builder/HistoryGrid.h"
#include "builder/SourceMarkers.h"
#include "builder/SelectionGrid.h"
#include "builder/SourceTables.h"
#include "builder/WindowObserver.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "transfer/BuildTarget.h"
#include "transfer/CopySummary.h"
#include "transfer/RejectFile.h"

namespace cv {
class CodePage;
class DriveMap;
class StopRequest;
class Ui;
}  // namespace cv

namespace cv::builder {

// What the window model needs from the rest of the program. sources and tables may be left out
// where only the settings and grid commands are used; the runs need them.
struct BuilderSetup {
    Ui& ui;
    const DriveMap& drives;
    const CodePage& codePage;
    // The data set password, sent with the SQL login; never shown or logged.
    std::string dataSetPassword;
    std::string providerKind;
    SourceConnections* sources = nullptr;
    SourceTables* tables = nullptr;
    // Hears every statement run on a SQL Server connection the window opens (build, transfer,
    // stamping, test); empty for none.
    std::function<void(const std::string&)> statementLog = {};
};

// How a command ended: Refused means another run was in progress and nothing was done.
enum class CommandResult { Done, Failed, Refused };

// The settings file of the login script.
inline constexpr const char* kSettingsFile = "C:\\sqlset.ini";

// The builder window's state and its seven commands, with no toolkit: the selection and history
// grids, the login script box, the "Clear Destination Table" option, and the one SQL Server
// connection slot with its catalogue. The Qt window and the command line both drive it.
//
// Only one run at a time: while a command that uses the SQL Server connection or that the runs
// read from (build, copy, test, scan preset, load) is in progress, a second such command is
// refused. Runs yield to the Ui's message loop, which is where a view could try to start another.
class BuilderWindow : public BuildWindow, public HistorySink {
public:
    explicit BuilderWindow(BuilderSetup setup);
    ~BuilderWindow() override;
    BuilderWindow(const BuilderWindow&) = delete;
    BuilderWindow& operator=(const BuilderWindow&) = delete;

    // State as a view shows it.
    const SelectionGrid& Selections() const { return selections_; }
    const HistoryGrid& HistoryRows() const { return history_; }
    const std::string& LoginScriptBox() const { return loginScript_; }
    bool IsRunning() const { return running_; }

    // User edits.
    void SetTick(int row, int column, bool ticked);
    void SetLoginScriptBox(std::string text);
    void SetClearDestination(bool ticked);

    void AddObserver(WindowObserver& observer);
    void RemoveObserver(WindowObserver& observer);
    // Progress of long table copies; nullptr for none.
    void SetCopyProgress(CopyProgress* progress) { progress_ = progress; }
    // A request to stop a build or copy at its next row boundary; nullptr for none. The window
    // keeps the pointer; whoever owns the request (a signal handler, a closing view) sets it.
    void SetStopRequest(const StopRequest* stop) { stop_ = stop; }
    // The reject file of the builds and copies; empty for the default beside an embedded target
    // ("<target>.rejects.tsv") or "cvsqlbuilder.rejects.tsv" in the current folder for a server.
    void SetRejectFilePath(std::string path) { rejectPath_ = std::move(path); }
    // The host path the next (or last) run lists its refused rows in.
    std::string RejectFilePath() const;
    // Every table the last build or copy copied: source rows, copied, refused.
    const CopySummary& Summary() const { return summary_; }

    // The commands.
    CommandResult BuildDatabase();
    CommandResult CopyStandardDbs();
    CommandResult PrepareForScanUpdate();
    CommandResult TestConnection();
    CommandResult SaveSettings();
    CommandResult LoadSettings();
    CommandResult CopyToClipboard();

    // BuildWindow, for the schema builder and transfer run.
    std::string LoginScript() const override;
    SqlLogin Login() const override;
    ado::Connection& NewSqlConnection() override;
    bool ClearDestinationTable() const override { return clearDestination_; }
    HistorySink& History() override { return *this; }

    // HistorySink.
    void AddRow(const std::string& database, const std::string& table, const std::string& action,
                const std::string& comment) override;
    void SetNewestComment(const std::string& comment) override;
    void ColourNewestRed() override;

    // The connection the slot holds, nullptr when empty (for views and tests).
    const ado::Connection* SlotConnection() const { return slot_.get(); }

private:
    class RunScope;

    bool BeginRun();
    void EndRun();
    RunContext MakeRunContext();

    // Fills the empty source markers before a build; those of a source that cannot be written are
    // handed back to be filled in the SQL copies after the source's transfer.
    PendingMarkers PrepareSourceTables();
    void FillMarkersInSqlCopies(const PendingMarkers& pending, const std::string& key);
    void SetDocumentSources(const std::string& login);
    void ReleaseBuildConnection();
    void ReportBuildFailure(const ComError& error);
    // Before a run: forgets the last run's summary and reject file.
    void ForgetAccounts();
    // Once the run holds the target: starts the reject file when a transfer is ticked.
    void StartRejectFile();
    // At the end of a run: closes the reject file, and says in the history and the summary when
    // some refused rows could not be listed in it.
    void CloseRejectFile();
    bool AnyTransferTicked() const;
    // True when a stop was asked for; the history then says which databases were not reached.
    bool StopBeforeRow(int row, const std::vector<std::string>& keys);
    std::unique_ptr<ado::Connection> NewTargetConnection() const;

    BuilderSetup setup_;
    SelectionGrid selections_;
    HistoryGrid history_;
    std::string loginScript_;
    bool clearDestination_ = false;
    bool running_ = false;
    std::vector<WindowObserver*> observers_;
    CopyProgress* progress_ = nullptr;
    const StopRequest* stop_ = nullptr;
    std::string rejectPath_;
    std::optional<RejectFile> rejects_;
    CopySummary summary_;

    // The window's SQL Server connection slot and the build catalogue. A build keeps its own
    // connection apart from the slot, so that the transfer run replacing the slot's connection
    // cannot close the connection the build catalogue and later rows still work through.
    std::unique_ptr<ado::Connection> slot_;
    std::unique_ptr<ado::Connection> buildConnection_;
    std::unique_ptr<ado::Catalog> buildCatalog_;
};

}  // namespace cv::builder
