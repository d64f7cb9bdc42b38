#include <CLI/CLI.hpp>

#include "AdminCommands.h"
#include "BuilderCommands.h"
#include "ConvertCommand.h"
#include "SampleDatasetCommand.h"
#include "VerifyCommand.h"

int main(int argc, char** argv) {
    CLI::App app{"Corvana SQL Dataset Builder (cvSQLBuilder2)", "cvsqlbuilder"};
    app.require_subcommand(0, 1);
    int exitCode = 0;
    cv::cli::AddAdminCommands(app, exitCode);
    cv::cli::AddBuilderCommands(app, exitCode);
    cv::cli::AddConvertCommand(app, exitCode);
    cv::cli::AddSampleDatasetCommand(app, exitCode);
    cv::cli::AddVerifyCommand(app, exitCode);
    CLI11_PARSE(app, argc, argv);
    return exitCode;
}
