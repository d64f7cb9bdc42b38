#include "SampleDatasetCommand.h"

#include "environment/Settings.h"
#include "platform/ComError.h"
#include "sample/SampleDataset.h"

#include <malloc.h>

#include <iostream>
#include <memory>

namespace cv::cli {

namespace {
// Ten times the largest benchmark: beyond it a mistyped number would fill the disk for hours.
constexpr int64_t kMaxRows = 10'000'000;
}  // namespace

void AddSampleDatasetCommand(CLI::App& app, int& exitCode) {
    struct Options {
        std::string folder;
        int64_t rows = sample::kDefaultSampleRows;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand(
        "sample-dataset", "Write a sample installation (configuration, provider file, desktop and data set databases)");
    command->add_option("DIR", options->folder, "Folder that serves as drive C: for the installation")->required();
    command->add_option("--rows", options->rows, "Rows in NEWMAIN and HISTORY of the main database")
        ->check(CLI::Range(int64_t{0}, kMaxRows));
    command->callback([options, &exitCode] {
        // Each saved row allocates and frees a few large blocks; without a generous trim threshold
        // the heap is grown and handed back to the system for every row of a million.
        ::mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        ::mallopt(M_TOP_PAD, 64 * 1024 * 1024);
        try {
            std::vector<std::string> warnings;
            const auto environment = ProcessEnvironment();
            const UserSettings settings = LoadUserSettings(UserSettingsPath(environment), environment, warnings);
            for (const std::string& warning : warnings) std::cerr << "warning: " << warning << "\n";
            sample::WriteSampleDataset(options->folder, options->rows, settings.DataSetPassword,
                                       [](const std::string& name) { std::cerr << "writing " << name << "\n"; });
            exitCode = 0;
        } catch (const ComError& e) {
            std::cerr << "error " << e.Number() << ": " << e.Description() << "\n";
            exitCode = 1;
        } catch (const std::exception& e) {
            std::cerr << "error: " << e.what() << "\n";
            exitCode = 1;
        }
    });
}

}  // namespace cv::cli
