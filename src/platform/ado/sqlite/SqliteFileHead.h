#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cv::ado::sqlite {

// The first bytes of a database file and its size.
struct FileHead {
    std::string bytes;  // as many of the bytes asked for as the file holds
    uint64_t size = 0;
};

// Reads the start of a file through SQLite's own file layer. A SQLite connection's locks on a file
// are POSIX locks, which the system drops when the process closes any descriptor of that file; a
// plain read of a database this process has open elsewhere would silently unlock it for other
// processes (a second build, a reader) to write over. SQLite keeps such a descriptor open until its
// connections let go. nullopt when the file cannot be opened.
std::optional<FileHead> ReadFileHead(const std::string& hostPath, std::size_t bytes);

}  // namespace cv::ado::sqlite
