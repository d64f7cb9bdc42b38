#pragma once

#include <CLI/CLI.hpp>

namespace cv::cli {

// sample-dataset DIR [--rows N]: writes a sample installation that DIR serves as drive C: for.
// exitCode is set when it runs (0 done, 1 failure).
void AddSampleDatasetCommand(CLI::App& app, int& exitCode);

}  // namespace cv::cli
