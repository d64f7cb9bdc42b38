#pragma once

#include <CLI/CLI.hpp>

namespace cv::cli {

// exec, describe and set-property: direct access to any database the data layer opens.
// exitCode is set when one of them runs (0 done, 1 failure).
void AddAdminCommands(CLI::App& app, int& exitCode);

}  // namespace cv::cli
