#include "BuilderCommands.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "builder/ProgramWindow.h"
#include "environment/Program.h"
#include "environment/Settings.h"
#include "environment/StartEnvironment.h"
#include "platform/ComError.h"
#include "platform/TextCase.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"
#include "platform/ui/ConsoleUi.h"
#include "platform/ui/MsgBoxRules.h"
#include "platform/ui/SystemClipboard.h"

#include "ProgressLine.h"
#include "TsvCell.h"

namespace cv::cli {

namespace {

using builder::BuilderWindow;
using builder::CommandResult;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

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
};

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "TALDB,scandb" -> the rows to leave ticked; "none" for none. Any other word is a usage error.
std::vector<bool> RowsOfKeys(const BuilderWindow& window, const std::string& list, const char* option) {
    std::vector<bool> ticked(static_cast<size_t>(window.Selections().DataRows()) + 1, false);
    if (EqualsNoCase(TrimSpaces(list), "none")) return ticked;
    std::stringstream words(list);
    std::string word;
    while (std::getline(words, word, ',')) {
        const std::string key(TrimSpaces(word));
        const int row = window.Selections().RowOfKey(key);
        if (row == 0) throw UsageError(std::string(option) + ": '" + key + "' is not a database of the grid");
        ticked[static_cast<size_t>(row)] = true;
    }
    return ticked;
}

void ApplyOptions(BuilderWindow& window, const WindowOptions& options) {
    if (options.login) window.SetLoginScriptBox(*options.login);
    if (options.scanUpdate) window.PrepareForScanUpdate();
    const auto apply = [&](const std::optional<std::string>& list, int column, const char* option) {
        if (!list) return;
        const std::vector<bool> ticked = RowsOfKeys(window, *list, option);
        for (int r = 1; r <= window.Selections().DataRows(); ++r) window.SetTick(r, column, ticked[static_cast<size_t>(r)]);
    };
    apply(options.create, builder::kColCreate, "--create");
    apply(options.transfer, builder::kColTransfer, "--transfer");
    if (options.clearDestination) window.SetClearDestination(true);
}

void WriteHistory(const builder::HistoryGrid& history, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw ComError(75, "Path/File access error: the history file '" + path + "' cannot be written");
    out << "Database\tTable\tAction\tComment\tRed\n";
    for (int r = 1; r <= history.DataRows(); ++r) {
        const auto& row = history.Row(r);
        for (const auto& cell : row.cells) out << TsvCell(cell) << '\t';
        out << (row.IsRed() ? "1" : "0") << '\n';
    }
}

bool TransferWasAborted(const builder::HistoryGrid& history) {
    for (int r = 1; r <= history.DataRows(); ++r) {
        if (history.Row(r).cells[2].rfind("TransferDb:", 0) == 0) return true;
    }
    return false;
}

using Command = CommandResult (BuilderWindow::*)();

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
    std::unique_ptr<std::ofstream> sqlLog;
    try {
        ui = std::make_unique<ConsoleUi>(uiOptions, streams, SystemClipboard::FromEnvironment());
        if (!options.sqlLog.empty()) {
            sqlLog = std::make_unique<std::ofstream>(options.sqlLog, std::ios::binary | std::ios::trunc);
            if (!*sqlLog) throw ComError(75, "Path/File access error: the SQL log '" + options.sqlLog + "' cannot be written");
        }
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
    if (sqlLog) {
        // One statement a line: line ends inside a statement are written as blanks.
        statementLog = [log = sqlLog.get()](const std::string& sql) {
            std::string line = sql;
            for (char& c : line)
                if (c == '\r' || c == '\n') c = ' ';
            *log << line << '\n' << std::flush;
        };
    }
    builder::ProgramWindow model(program, statementLog);
    BuilderWindow& window = model.Window();
    window.AddObserver(printer);
    window.SetCopyProgress(&printer);
    ApplyOptions(window, options);

    int status = kExitDone;
    try {
        status = (window.*command)() == CommandResult::Done ? kExitDone : kExitFailed;
    } catch (...) {
        printer.Flush();
        if (!options.history.empty()) WriteHistory(window.HistoryRows(), options.history);
        throw;
    }
    printer.Flush();
    window.RemoveObserver(printer);
    // A transfer run reports its own failure ("TransferDb:..." in the history) and lets the build go
    // on, as the window does; a script still needs to hear that a database was not copied.
    if (status == kExitDone && TransferWasAborted(window.HistoryRows())) {
        std::cerr << "a transfer was aborted: see the history rows that start with \"TransferDb:\"\n";
        status = kExitFailed;
    }
    // The loaded login script is the command's result.
    if (command == &BuilderWindow::LoadSettings && status == kExitDone) std::cout << window.LoginScriptBox() << "\n";
    if (!options.history.empty()) WriteHistory(window.HistoryRows(), options.history);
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
    sub->add_option("--box-log", options->boxLog, "Write every message box as one JSON line to this file");
    sub->add_option("--history", options->history, "Write the history grid at the end as TSV, newest row first");
    sub->add_option("--sql-log", options->sqlLog, "Write every statement run on the SQL side, one a line");
    sub->callback([options, command, &exitCode] {
        try {
            exitCode = RunWindowCommand(command, *options);
        } catch (const UsageError& e) {
            std::cerr << e.what() << "\n";
            exitCode = kExitUsage;
        } catch (const ProgramEnded& e) {
            exitCode = e.ExitCode() == 0 ? 3 : e.ExitCode();
        } catch (const ComError& e) {
            std::cerr << "error " << e.Number() << ": " << e.Description() << "\n";
            exitCode = kExitFailed;
        }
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
