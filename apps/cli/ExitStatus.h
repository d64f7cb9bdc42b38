#pragma once

namespace cv::cli {

// The exit statuses of every command, as --help lists them.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitProgramEnded = 3;

}  // namespace cv::cli
