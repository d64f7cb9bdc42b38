#include <CLI/CLI.hpp>

#include <iostream>

#include "AdminCommands.h"
#include "BuilderCommands.h"
#include "ConvertCommand.h"
#include "ExitStatus.h"
#include "HelpText.h"
#include "SampleDatasetCommand.h"
#include "StandardOutput.h"
#include "VerifyCommand.h"

namespace {

int RunCommandLine(int argc, char** argv) {
    CLI::App app{"Corvana SQL Dataset Builder (cvSQLBuilder2): moves a Corvana data set into one SQL database.",
                 "cvsqlbuilder"};
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", cv::cli::VersionText(), "Print the version and exit");
    app.footer(cv::cli::HelpFooter());
    int exitCode = cv::cli::kExitDone;
    cv::cli::AddAdminCommands(app, exitCode);
    cv::cli::AddBuilderCommands(app, exitCode);
    cv::cli::AddConvertCommand(app, exitCode);
    cv::cli::AddSampleDatasetCommand(app, exitCode);
    cv::cli::AddVerifyCommand(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end the parse with status 0; every other parse error is a usage
        // error, whatever number the parser gives it.
        const int parserStatus = app.exit(e, std::cout, std::cerr);
        return parserStatus == 0 ? cv::cli::kExitDone : cv::cli::kExitUsage;
    }
    if (app.get_subcommands().empty()) {
        std::cerr << app.help();
        return cv::cli::kExitUsage;
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    // Every command's standard output is checked here, once: a result that did not reach its
    // reader is a failure, whatever the command made of it.
    cv::cli::StandardOutput standardOutput;
    return standardOutput.Finish(RunCommandLine(argc, argv));
}
