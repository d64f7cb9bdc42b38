/*
 * Runs the verify command: it prepares the program and its window model as for a build, picks the
 * databases, and compares each with its SQL copy. VerifyDatabase reports every table through a
 * callback that prints the verdict and counts it, and the counts decide the exit status. The login
 * script must be in the window before anything else is read from it, since the default reject path
 * and the connection are both taken from there.
 */
#include "VerifyCommand.h"

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommandOutcome.h"
#include "ProgressLine.h"
#include "builder/ProgramWindow.h"
#include "builder/RegistrySources.h"
#include "environment/Program.h"
#include "environment/Settings.h"
#include "environment/StartEnvironment.h"
#include "platform/ComError.h"
#include "platform/TextCase.h"
#include "platform/ado/Connection.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"
#include "platform/ui/ConsoleUi.h"
#include "platform/ui/MsgBoxRules.h"
#include "platform/ui/SystemClipboard.h"
#include "transfer/RejectList.h"
#include "transfer/VerifyDb.h"

namespace cv::cli {

namespace {

constexpr int kExitEqual = 0;
constexpr int kExitDiffers = 1;
constexpr int kExitUsage = 2;

struct VerifyOptions {
    // Empty optionals mean the option was not given, so the window's own login script and ticks
    // apply; an option given with an empty text still replaces them.
    std::optional<std::string> login;
    std::optional<std::string> transfer;
    // Empty stands for the default path, which RunVerify derives from the login script.
    std::string rejects;
    std::string answers;
    // The option's range check keeps this between 0 and kMostDifferences, so the later cast to an
    // unsigned size cannot wrap.
    int64_t differences = 5;
};

// Each difference is held until its table ends: a bound keeps a table with millions of them small.
constexpr int64_t kMostDifferences = 10000;

// The grid keys to verify: those ticked for Transfer once --transfer has been applied.
std::vector<std::string> KeysToVerify(const builder::BuilderWindow& window, const std::optional<std::string>& list) {
    const builder::SelectionGrid& grid = window.Selections();
    std::vector<std::string> keys;
    // Without a list the ticks already in the grid decide. With one, those ticks are ignored, and
    // the grid itself is left unchanged.
    if (!list) {
        for (int r = 1; r <= grid.DataRows(); ++r) {
            if (grid.Ticked(r, builder::kColTransfer)) keys.push_back(grid.Key(r));
        }
        return keys;
    }
    // The result is indexed by grid row, and data rows count from 1, so element 0 is not read.
    const std::vector<bool> ticked = RowsOfKeys(grid, *list, "--transfer");
    for (int r = 1; r <= grid.DataRows(); ++r) {
        if (ticked[static_cast<size_t>(r)]) keys.push_back(grid.Key(r));
    }
    return keys;
}

const char* StateWord(TableState state) {
    switch (state) {
        case TableState::Equal: return "equal";
        case TableState::Differs: return "differs";
        case TableState::Missing: return "missing";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new state lacks a word.
    return "";
}

// Names and values read from the databases are printed through PrintableText: a table name holding
// a line end or an escape sequence must not forge a line of the report or drive the terminal.
void PrintVerdict(std::ostream& out, const std::string& key, const TableVerdict& verdict) {
    out << key << " | " << PrintableText(verdict.sourceTable) << " -> " << PrintableText(verdict.sqlTable) << " | "
        << StateWord(verdict.state);
    // A missing table has no rows to count, so its line ends after the state word.
    if (verdict.state != TableState::Missing) {
        out << " | " << verdict.sourceRows << " source rows, " << verdict.rejectedRows << " refused, "
            << verdict.targetRows << " in the target";
        // With countsAtLeast set the two counts are lower bounds: 40 differing rows print as "at
        // least 40 rows differ".
        const char* atLeast = verdict.countsAtLeast ? "at least " : "";
        if (verdict.differingRows != 0) out << ", " << atLeast << verdict.differingRows << " rows differ";
        if (verdict.extraRows != 0) out << ", " << atLeast << verdict.extraRows << " target rows match no source row";
        out << " | matched by " << (verdict.keyColumn.empty() ? "content" : PrintableText(verdict.keyColumn));
    }
    out << '\n';
    for (const std::string& difference : verdict.differences) out << "    " << PrintableText(difference) << '\n';
    out << std::flush;
}

int RunVerify(const VerifyOptions& options) {
    ConsoleUiOptions uiOptions;
    // Parsed before any start-up work, so a mistyped answer list ends with the usage status and
    // nothing has been opened yet.
    try {
        uiOptions.answers = ParseAnswerList(options.answers);
    } catch (const std::invalid_argument& e) {
        std::cerr << "--answer: " << e.what() << "\n";
        return kExitUsage;
    }
    ConsoleUi ui(uiOptions, ConsoleStreams::Process(), SystemClipboard::FromEnvironment());

    std::vector<std::string> warnings;
    const auto environment = ProcessEnvironment();
    UserSettings settings = LoadUserSettings(UserSettingsPath(environment), environment, warnings);
    for (const std::string& warning : warnings) std::cerr << "warning: " << warning << "\n";
    // The settings are moved into the program; the local variable must not be read after this.
    Program program(ui, DriveMap::FromEnvironment(), CodePage::FromEnvironment(), std::move(settings));
    StartEnvironment(program);  // ends the program (exit 3) on a fatal failure

    builder::ProgramWindow model(program);
    builder::BuilderWindow& window = model.Window();
    // Has to come before the reject path and the connection below, which both read the script back
    // from the window.
    if (options.login) window.SetLoginScriptBox(*options.login);
    const std::vector<std::string> keys = KeysToVerify(window, options.transfer);

    // An explicit --rejects wins; otherwise the path follows from the login script and the drive
    // map.
    const std::string rejectPath =
        options.rejects.empty() ? DefaultRejectFilePath(window.LoginScript(), program.drives) : options.rejects;
    const RejectList rejects = RejectList::Load(rejectPath);

    // Verifying only reads, so it neither takes the target's build lock nor waits for it.
    ado::Connection target(program.drives);
    const SqlLogin login = window.Login();
    target.Open(window.LoginScript(), login.user, login.password);

    builder::RegistrySources sources(program.data);
    int equal = 0, differing = 0, missing = 0;
    // The callback captures the counters by reference, so they must stay in scope until the last
    // VerifyDatabase call has returned.
    VerifyRequest request{sources, target, program.config.ProviderKind, rejects,
                          static_cast<std::size_t>(options.differences), BuildStamps(),
                          [&](const std::string& key, const TableVerdict& verdict) {
                              PrintVerdict(std::cout, key, verdict);
                              if (verdict.state == TableState::Equal) ++equal;
                              else if (verdict.state == TableState::Differs) ++differing;
                              else ++missing;
                          }};
    for (const std::string& key : keys) VerifyDatabase(request, key);
    target.Close();

    std::cout << "verify: " << equal << " tables equal, " << differing << " differ, " << missing << " missing (";
    if (rejects.FileFound()) std::cout << rejects.Size() << " refused rows listed in " << PrintableText(rejectPath) << ")\n";
    else std::cout << "no reject file at " << PrintableText(rejectPath) << ", so no refused rows)\n";
    // One missing table is enough for the differing status. When no key is selected, no verdict
    // arrives, all counters stay 0 and the status is kExitEqual.
    return differing == 0 && missing == 0 ? kExitEqual : kExitDiffers;
}

}  // namespace

void AddVerifyCommand(CLI::App& app, int& exitCode) {
    // The callback runs during parsing, after this function has returned, so it shares ownership
    // of the options that the parser fills. exitCode is captured by reference and has to outlive
    // the parse.
    auto options = std::make_shared<VerifyOptions>();
    CLI::App* sub = app.add_subcommand(
        "verify", "Compare the databases ticked for Transfer with their SQL copies, value by value after the copy's rules");
    sub->add_option("--login", options->login, "The login script (the SQL Server connection string)");
    sub->add_option("--transfer", options->transfer, "Comma list of grid databases to verify, or none");
    sub->add_option("--rejects", options->rejects,
                    "The build's reject file (default: <target>.rejects.tsv beside an embedded target)");
    sub->add_option("--answer", options->answers, "Answers to question boxes in order (yes,no,ok,cancel,...)");
    sub->add_option("--differences", options->differences, "Rows named per table (default 5)")
        ->check(CLI::Range(int64_t{0}, kMostDifferences));
    sub->callback([options, &exitCode] {
        // A comparison that fails gives the same status as a difference, so a caller cannot
        // mistake it for equal tables.
        exitCode = RunWithExitStatus([&] { return RunVerify(*options); }, kExitDiffers);
    });
}

}  // namespace cv::cli
