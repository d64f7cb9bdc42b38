/*
 * Adds the convert-mdb subcommand, which copies an Access/Jet database into a Jet-style file and
 * reports the rows copied and refused. The callback settles both paths, installs the signal
 * handlers and then runs the conversion, which gets the table printer and a pointer to the stop
 * request. The signal handler and the conversion share that request: the handler records the
 * signal there, and the error path reads it to tell a stop from a failure. The total line and exit
 * status come from the report once the conversion returns.
 */
#include "ConvertCommand.h"

#include <cctype>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "dbaccess/JetFileConversion.h"
#include "platform/ComError.h"
#include "platform/StopRequest.h"
#include "platform/os/DriveMap.h"

namespace cv::cli {

namespace {

// A Windows-style path ("C:\...", "\\server\share\...") goes through the drive map as it is; any
// other is a host path, taken from the current folder when relative.
std::string CommandLinePath(const std::string& path) {
    // The size test comes first so that both characters exist. The cast is needed because isalpha
    // is undefined for a negative char, which a non-ASCII byte can be.
    const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    const bool unc = path.rfind("\\\\", 0) == 0;
    if (drive || unc || path.empty()) return path;
    // With /home/u as the current folder, "data/../x.mdb" becomes "/home/u/x.mdb". The ".." is
    // folded by text alone, without following symbolic links.
    return std::filesystem::absolute(path).lexically_normal().string();
}

void PrintTable(const TableConversion& table) {
    std::cout << table.table << ": " << table.rowsCopied << " of " << table.rowsRead << " rows copied";
    if (table.rowsRefused > 0) std::cout << ", " << table.rowsRefused << " refused";
    std::cout << '\n';
    for (const auto& refusal : table.refusals)
        std::cout << "  row " << refusal.row << " refused (" << refusal.number << "): " << refusal.reason << '\n';
    // The list of refusals may be shorter than the count. With 120 refused and 100 listed, the
    // line says 20 further. The size is cast to signed so that the comparison and subtraction
    // don't mix signedness.
    if (table.rowsRefused > static_cast<int64_t>(table.refusals.size()))
        std::cout << "  (" << table.rowsRefused - static_cast<int64_t>(table.refusals.size())
                  << " further refusals not listed)\n";
}

// Set by SIGINT, SIGTERM or SIGHUP during a conversion: it stops at the next row and removes its
// unfinished copy. A second signal ends the process at once; the next conversion into the same
// file removes what that leaves.
StopRequest conversionStop;

extern "C" void OnConversionSignal(int signal) {
    if (conversionStop.Requested()) {
        // The default action has to be restored before the raise, or the signal would only come
        // back to this handler. It is blocked while the handler runs, so it takes effect on
        // return.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    conversionStop.Request(signal);
}

// A signal ignored by whoever started the program (nohup, a background job) stays ignored.
void CatchConversionSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        // A null new action only queries the current one, so an ignored signal is left untouched.
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        // The zeroed flags leave out SA_RESTART, so a blocking system call may be interrupted by
        // the signal instead of being resumed.
        struct sigaction action {};
        action.sa_handler = OnConversionSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void AddConvertCommand(CLI::App& app, int& exitCode) {
    struct Options {
        std::string source;
        std::string destination;
        bool overwrite = false;
    };
    auto options = std::make_shared<Options>();
    auto drives = std::make_shared<DriveMap>(DriveMap::FromEnvironment());
    CLI::App* command = app.add_subcommand(
        "convert-mdb", "Write a Jet-style copy of an Access/Jet database (tables, columns and rows)");
    command->add_option("SOURCE", options->source, "The database to read (Windows-style or host path)")->required();
    command->add_option("DEST", options->destination, "The Jet-style file to write")->required();
    command->add_flag("--overwrite", options->overwrite, "Replace DEST when it exists");
    command->callback([options, drives, &exitCode] {
        const std::string source = CommandLinePath(options->source);
        const std::string destination = CommandLinePath(options->destination);
        CatchConversionSignals();
        try {
            ConversionOptions conversion;
            conversion.overwrite = options->overwrite;
            conversion.stop = &conversionStop;
            // PrintTable is passed in as the conversion's callback, so the tables' lines are
            // printed before the total below.
            const ConversionReport report = ConvertToJetStyle(*drives, source, destination, PrintTable, conversion);
            for (const std::string& leftover : report.leftoversRemoved)
                std::cerr << "removed '" << leftover << "', left by an interrupted conversion\n";
            std::cout << "total: " << report.RowsCopied() << " of " << report.RowsRead() << " rows copied in "
                      << report.tables.size() << " tables";
            if (report.RowsRefused() > 0) std::cout << ", " << report.RowsRefused() << " refused";
            std::cout << '\n';
            // One refused row is enough for status 1, even though the conversion itself returned
            // normally.
            exitCode = report.RowsRefused() > 0 ? 1 : 0;
        } catch (const ComError& e) {
            // A stop arrives here as a ComError too, and a recorded signal number tells it apart.
            // The status follows the shell convention of 128 plus the signal: SIGINT (2) gives
            // 130, SIGTERM (15) gives 143.
            if (conversionStop.Reason() > 0) {
                std::cerr << "conversion stopped on request: '" << destination << "' was not written\n";
                exitCode = 128 + conversionStop.Reason();
                return;
            }
            std::cerr << "error converting '" << source << "' to '" << destination << "': " << e.Number() << ": "
                      << e.Description() << "\n";
            exitCode = 1;
        } catch (const std::exception& e) {
            std::cerr << "error converting '" << source << "' to '" << destination << "': " << e.what() << "\n";
            exitCode = 1;
        }
    });
}

}  // namespace cv::cli
