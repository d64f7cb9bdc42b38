#pragma once

#include <CLI/CLI.hpp>

namespace cv::cli {

// verify [--login TEXT] [--transfer KEYS] [--rejects FILE]: after the start-up sequence, compares
// every database ticked for Transfer with its SQL copy and prints a line per table. exitCode is set
// when it runs: 0 every table equal apart from the refused rows, 1 a table differs or is missing (or
// the comparison failed), 2 usage, 3 the program ended.
void AddVerifyCommand(CLI::App& app, int& exitCode);

}  // namespace cv::cli
