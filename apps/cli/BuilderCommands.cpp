#include "BuilderCommands.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "builder/LoginScript.h"
#include "builder/ProgramWindow.h"
#include "environment/Program.h"
#include "environment/Settings.h"
#include "environment/StartEnvironment.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/StopRequest.h"
#include "platform/TextCase.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"
#include "platform/os/FileSystem.h"
#include "platform/ui/ConsoleUi.h"
#include "platform/ui/MsgBoxRules.h"
#include "platform/ui/SystemClipboard.h"

#include "ProgressLine.h"
#include "CommandOutcome.h"
#include "OutputFileOption.h"
#include "TsvCell.h"

namespace cv::cli {

namespace {

using builder::BuilderWindow;
using builder::CommandResult;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Set by SIGINT/SIGTERM during a build or copy; the runs stop at their next row boundary.
StopRequest processStop;

extern "C" void OnStopSignal(int signal) {
    if (processStop.Requested()) {
        // A second signal: the user wants out now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    processStop.Request(signal);
}

// From here on SIGINT and SIGTERM ask the run to stop instead of ending the process.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

struct WindowOptions {
    std::optional<std::string> login;
    std::optional<std::string> create;
    std::optional<std::string> transfer;
    bool scanUpdate = false;
    bool clearDestination = false;
    std::string answers;
    std::string boxLog;
    std::string history;
    std::string sqlLog;
    std::string rejects;
};

void ApplyOptions(BuilderWindow& window, const WindowOptions& options) {
    if (options.login) window.SetLoginScriptBox(*options.login);
    if (options.scanUpdate) window.PrepareForScanUpdate();
    const auto apply = [&](const std::optional<std::string>& list, int column, const char* option) {
        if (!list) return;
        const std::vector<bool> ticked = RowsOfKeys(window.Selections(), *list, option);
        for (int r = 1; r <= window.Selections().DataRows(); ++r) window.SetTick(r, column, ticked[static_cast<size_t>(r)]);
    };
    apply(options.create, builder::kColCreate, "--create");
    apply(options.transfer, builder::kColTransfer, "--transfer");
    if (options.clearDestination) window.SetClearDestination(true);
}

// Writes the whole history (newest row first) beside the file and renames it over the file, so the
// file always holds a complete history, however the program ends. Raises ComError 75 when the
// history cannot be written in full, or when the path is not a regular file: renamed over a pipe or
// a device, the history would take its place.
void WriteHistory(const builder::HistoryGrid& history, const std::string& path) {
    const auto failure = [&](const std::string& reason) {
        return ComError(err::kPathFileAccess,
                        "Path/File access error: the history file '" + path + "' cannot be written (" + reason + ")");
    };
    const FileKind kind = KindOf(path);
    if (kind != FileKind::Missing && kind != FileKind::Regular) throw failure("it is not a regular file");
    std::string text = "Database\tTable\tAction\tComment\tRed\n";
    for (int r = 1; r <= history.DataRows(); ++r) {
        const auto& row = history.Row(r);
        for (const auto& cell : row.cells) {
            AppendTsvCell(text, cell);
            text += '\t';
        }
        text += row.IsRed() ? "1\n" : "0\n";
    }
    const std::string fresh = path + ".new";
    UniqueFd out;
    try {
        out = OpenRegularFileForWriting(fresh, WriteMode::Truncate);
    } catch (const ComError& e) {
        throw failure(e.Description());
    }
    const bool written = WriteFully(out.Get(), text) == text.size() && out.Close();
    const int errnum = errno;
    if (written && std::rename(fresh.c_str(), path.c_str()) == 0) return;
    const int reason = written ? errno : errnum;
    std::remove(fresh.c_str());
    throw failure(std::strerror(reason));
}

// Keeps the history file up to date as the history grows, so that a run that is stopped or killed
// leaves what it did. The first failure is said at once; the command then ends with status 1.
class HistoryFile : public builder::WindowObserver {
public:
    HistoryFile(const BuilderWindow& window, std::string path) : window_(window), path_(std::move(path)) {}

    void HistoryChanged(builder::HistoryChange, const builder::HistoryRow&) override { Write(); }

    void Write() {
        try {
            WriteHistory(window_.HistoryRows(), path_);
        } catch (const ComError& e) {
            if (!failed_) std::cerr << "error " << e.Number() << ": " << e.Description() << "\n";
            failed_ = true;
        }
    }
    bool Failed() const { return failed_; }

private:
    const BuilderWindow& window_;
    std::string path_;
    bool failed_ = false;
};

// The SQL log, one statement a line, every line checked. After a line that cannot be written
// nothing more is, so the log never has a gap in its middle.
class SqlLog {
public:
    explicit SqlLog(std::string path) : path_(std::move(path)) {
        try {
            file_ = OpenRegularFileForWriting(path_, WriteMode::Truncate);
        } catch (const ComError& e) {
            throw ComError(err::kPathFileAccess, "the SQL log cannot be written: " + e.Description());
        }
    }

    // Line ends inside a statement are written as blanks.
    void Write(const std::string& sql) {
        if (failed_) return;
        std::string line = sql;
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        line += '\n';
        if (WriteFully(file_.Get(), line) == line.size()) return;
        failed_ = true;
        std::cerr << "error 75: the SQL log '" << path_ << "' cannot be written (" << std::strerror(errno)
                  << "); it is incomplete\n";
    }
    bool Failed() const { return failed_; }

private:
    std::string path_;
    UniqueFd file_;
    bool failed_ = false;
};

bool TransferWasAborted(const builder::HistoryGrid& history) {
    for (int r = 1; r <= history.DataRows(); ++r) {
        if (history.Row(r).cells[2].rfind("TransferDb:", 0) == 0) return true;
    }
    return false;
}

using Command = CommandResult (BuilderWindow::*)();

bool IsCopyCommand(Command command) {
    return command == &BuilderWindow::BuildDatabase || command == &BuilderWindow::CopyStandardDbs;
}

// The end of a build or copy: what became of every table's rows, and where the refused ones are.
// Names come from the databases and are printed escaped, so none can forge a line of the summary.
void PrintSummary(const BuilderWindow& window) {
    std::cout << window.Summary().Text(PrintableText);
    const TableAccount total = window.Summary().Total();
    if (total.refused > 0) std::cout << "Refused rows are listed in " << PrintableText(window.RejectFilePath()) << "\n";
    std::cout << std::flush;
}

// A build or copy that left source rows behind, or could not list every row it refused, has
// failed, whatever its window made of it: the summary's counts decide. Says so on stderr.
bool ReportShortfall(const CopySummary& summary) {
    bool shortfall = false;
    if (const int64_t notCopied = summary.Total().NotCopied(); notCopied > 0) {
        std::cerr << notCopied << " source rows were not copied: see \"Not copied\" in the summary\n";
        shortfall = true;
    }
    if (!summary.RejectListShortfall().empty()) {
        std::cerr << "error 75: " << PrintableText(summary.RejectListShortfall()) << "\n";
        shortfall = true;
    }
    return shortfall;
}

int RunWindowCommand(Command command, const WindowOptions& options) {
    ConsoleUiOptions uiOptions;
    try {
        uiOptions.answers = ParseAnswerList(options.answers);
    } catch (const std::invalid_argument& e) {
        std::cerr << "--answer: " << e.what() << "\n";
        return kExitUsage;
    }
    uiOptions.boxLogPath = options.boxLog;
    ProgressLine printer(std::cerr, ::isatty(STDERR_FILENO) == 1);
    ConsoleStreams streams = ConsoleStreams::Process();
    streams.out = &printer.OtherOutput();
    std::unique_ptr<ConsoleUi> ui;
    std::unique_ptr<SqlLog> sqlLog;
    try {
        ui = std::make_unique<ConsoleUi>(uiOptions, streams, SystemClipboard::FromEnvironment());
        if (!options.sqlLog.empty()) sqlLog = std::make_unique<SqlLog>(options.sqlLog);
    } catch (const ComError& e) {
        std::cerr << "error " << e.Number() << ": " << e.Description() << "\n";
        return kExitFailed;
    }

    std::vector<std::string> warnings;
    const auto environment = ProcessEnvironment();
    UserSettings settings = LoadUserSettings(UserSettingsPath(environment), environment, warnings);
    for (const std::string& warning : warnings) std::cerr << "warning: " << warning << "\n";

    Program program(*ui, DriveMap::FromEnvironment(), CodePage::FromEnvironment(), std::move(settings));
    StartEnvironment(program);  // ends the program (exit 3) on a fatal failure

    std::function<void(const std::string&)> statementLog;
    if (sqlLog) statementLog = [log = sqlLog.get()](const std::string& sql) { log->Write(sql); };
    builder::ProgramWindow model(program, statementLog);
    BuilderWindow& window = model.Window();
    window.AddObserver(printer);
    window.SetCopyProgress(&printer);
    ui->SetBeforeBox([&printer] { printer.BeforeBox(); });
    std::unique_ptr<HistoryFile> historyFile;
    if (!options.history.empty()) {
        historyFile = std::make_unique<HistoryFile>(window, options.history);
        window.AddObserver(*historyFile);
    }
    if (!options.rejects.empty()) window.SetRejectFilePath(options.rejects);
    if (IsCopyCommand(command)) {
        window.SetStopRequest(&processStop);
        CatchStopSignals();
    }
    ApplyOptions(window, options);

    int status = kExitDone;
    try {
        status = (window.*command)() == CommandResult::Done ? kExitDone : kExitFailed;
    } catch (...) {
        ui->SetBeforeBox({});
        printer.Flush();
        if (historyFile) historyFile->Write();
        throw;
    }
    ui->SetBeforeBox({});
    printer.Flush();
    window.RemoveObserver(printer);
    if (historyFile) window.RemoveObserver(*historyFile);
    if (IsCopyCommand(command)) {
        PrintSummary(window);
        if (ReportShortfall(window.Summary())) status = kExitFailed;
    }
    // A transfer run reports its own failure ("TransferDb:..." in the history) and lets the build go
    // on, as the window does; a script still needs to hear that a database was not copied.
    if (status == kExitDone && TransferWasAborted(window.HistoryRows())) {
        std::cerr << "a transfer was aborted: see the history rows that start with \"TransferDb:\"\n";
        status = kExitFailed;
    }
    // The loaded login script is the command's result.
    if (command == &BuilderWindow::LoadSettings && status == kExitDone) std::cout << builder::MaskedLoginScript(window.LoginScriptBox()) << "\n";
    if (historyFile) historyFile->Write();
    // A log or history that could not be written in full is a failure the caller must hear of.
    if ((historyFile && historyFile->Failed()) || (sqlLog && sqlLog->Failed()) || ui->BoxLogFailed())
        status = kExitFailed;
    if (processStop.Requested()) {
        std::cerr << "stopped on request: what was copied is kept; see the history for what was left\n";
        status = processStop.Reason() > 0 ? 128 + processStop.Reason() : kExitFailed;
    }
    return status;
}

void AddWindowCommand(CLI::App& app, int& exitCode, const char* name, const char* description, Command command) {
    auto options = std::make_shared<WindowOptions>();
    CLI::App* sub = app.add_subcommand(name, description);
    sub->add_option("--login", options->login, "The login script (the SQL Server connection string)");
    sub->add_option("--create", options->create, "Comma list of grid databases to leave ticked for Create, or none");
    sub->add_option("--transfer", options->transfer, "Comma list of grid databases to leave ticked for Transfer, or none");
    sub->add_flag("--scan-update", options->scanUpdate, "Prepare For Scan Update before the command");
    sub->add_flag("--clear-destination", options->clearDestination, "Tick Clear Destination Table");
    sub->add_option("--answer", options->answers, "Answers to question boxes in order (yes,no,ok,cancel,...)");
    sub->add_option("--box-log", options->boxLog, "Write every message box as one JSON line to this file")
        ->check(OutputFile());
    sub->add_option("--history", options->history, "Write the history grid at the end as TSV, newest row first")
        ->check(OutputFile());
    sub->add_option("--sql-log", options->sqlLog, "Write every statement run on the SQL side, one a line")
        ->check(OutputFile());
    if (IsCopyCommand(command))
        sub->add_option("--rejects", options->rejects,
                        "List refused rows in this TSV file (default: <target>.rejects.tsv beside an embedded "
                        "target, cvsqlbuilder.rejects.tsv here for a server)")
            ->check(OutputFile());
    sub->callback([options, command, &exitCode] {
        exitCode = RunWithExitStatus([&] { return RunWindowCommand(command, *options); }, kExitFailed);
    });
}

}  // namespace

void AddBuilderCommands(CLI::App& app, int& exitCode) {
    AddWindowCommand(app, exitCode, "build", "Build Database: create the ticked databases' tables and copy their rows",
                     &BuilderWindow::BuildDatabase);
    AddWindowCommand(app, exitCode, "copy-standard", "Copy Standard DB's: copy the rows of the databases ticked for Transfer",
                     &BuilderWindow::CopyStandardDbs);
    AddWindowCommand(app, exitCode, "test-connection", "Test Connection: open and close the SQL Server connection",
                     &BuilderWindow::TestConnection);
    AddWindowCommand(app, exitCode, "save-settings", "Save Settings: write the login script to C:\\sqlset.ini",
                     &BuilderWindow::SaveSettings);
    AddWindowCommand(app, exitCode, "load-settings", "Load Settings: read the login script from C:\\sqlset.ini",
                     &BuilderWindow::LoadSettings);
    AddWindowCommand(app, exitCode, "copy-to-clipboard", "Copy to Clipboard: put the login script on the clipboard",
                     &BuilderWindow::CopyToClipboard);
}

}  // namespace cv::cli
