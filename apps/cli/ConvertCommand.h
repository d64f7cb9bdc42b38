#pragma once

#include <CLI/CLI.hpp>

namespace cv::cli {

// convert-mdb SOURCE DEST [--overwrite]: writes a Jet-style copy of an Access/Jet database.
// exitCode is set when it runs (0 every row arrived, 1 a row was refused or the conversion failed).
void AddConvertCommand(CLI::App& app, int& exitCode);

}  // namespace cv::cli
