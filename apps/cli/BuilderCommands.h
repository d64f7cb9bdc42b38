#pragma once

#include <CLI/CLI.hpp>

namespace cv::cli {

// The window's commands on the command line: build, copy-standard, test-connection,
// save-settings, load-settings and copy-to-clipboard. Start-up runs before each; exitCode is set
// when one runs (0 done, 1 the command reported a failure, 2 usage, 3 the program ended).
void AddBuilderCommands(CLI::App& app, int& exitCode);

}  // namespace cv::cli
