#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "platform/os/FileSystem.h"

namespace cv::cli {

// The check on an option that names a file the command writes (--box-log, --sql-log, --history,
// --rejects): a regular file, or a name not taken yet. A pipe would hold the run in its open and a
// device would swallow what is written, so they are refused before anything runs (exit status 2).
// The file is opened later only as a regular file, so one put in place meanwhile is refused then.
inline CLI::Validator OutputFile() {
    return CLI::Validator(
        [](std::string& path) -> std::string {
            const FileKind kind = KindOf(path);
            if (kind == FileKind::Missing || kind == FileKind::Regular) return {};
            return "'" + path + "' is not a regular file (a pipe, a device or a folder); name a file";
        },
        "FILE");
}

}  // namespace cv::cli
