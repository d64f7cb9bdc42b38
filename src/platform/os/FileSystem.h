#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/UniqueFd.h"

namespace cv {

// File attributes with the numbers the original platform used. Read-only is "no write permission for
// the owner", hidden is "a name starting with '.'", and no host file is ever a system file.
namespace attr {
inline constexpr uint32_t kNormal = 0;
inline constexpr uint32_t kReadOnly = 1;
inline constexpr uint32_t kHidden = 2;
inline constexpr uint32_t kSystem = 4;
inline constexpr uint32_t kDirectory = 16;
inline constexpr uint32_t kArchive = 32;
}  // namespace attr

// All functions here take host paths; DriveMap turns the program's Windows-style paths into them.

// Length of a file in bytes. A missing file (or a folder) raises ComError 53, a file that cannot be
// reached for another reason ComError 5.
int64_t FileLength(const std::string& hostPath);

// The attribute bits of an existing file or folder; ComError 53 when there is none.
uint32_t GetAttributes(const std::string& hostPath);

// Sets or clears the owner's write permission.
void SetReadOnly(const std::string& hostPath, bool readOnly);

bool IsDirectory(const std::string& hostPath);

// What a path names, following symbolic links. Only a regular file is ever read as data: a pipe or a
// device would block or never end.
enum class FileKind { Missing, Regular, Folder, Other };
FileKind KindOf(const std::string& hostPath);
bool PathExists(const std::string& hostPath);

// The names in the folder of hostPattern that match its last component, without regard to case;
// '*' and '?' are wildcards. Plain files are always candidates; folders only when attributes holds
// kDirectory, hidden entries only when it holds kHidden. A folder that does not exist gives no names;
// one that cannot be read raises ComError. Names come sorted, so the first is predictable.
std::vector<std::string> ListDirectory(const std::string& hostPattern, uint32_t attributes = attr::kNormal);

// Creates one folder. An existing entry raises ComError 75, a missing parent ComError 76.
void CreateFolder(const std::string& hostPath);

// The largest file read whole into memory; the program's own text files are a few kilobytes.
inline constexpr int64_t kMaxWholeFileBytes = 16 * 1024 * 1024;

// The whole content of a file, as bytes. Anything but a regular file (a pipe, a device, a folder)
// raises ComError 75 without being read, and so does a file longer than maxBytes.
std::string ReadFileBytes(const std::string& hostPath, int64_t maxBytes = kMaxWholeFileBytes);

// What opening a file for writing does to what it holds already.
enum class WriteMode { Truncate, Append };

// Opens a file the program writes its own output to (a log, a list, a history), creating it when
// missing. Only a regular file is ever opened: anything else that is there (a pipe, a device, a
// socket, a folder) raises ComError 75 "... is not a regular file". The open itself never waits, so
// a pipe nobody reads cannot hold the program, and one that somebody reads cannot take its output.
// A missing folder raises ComError 76, any other failure the error of its errno.
UniqueFd OpenRegularFileForWriting(const std::string& hostPath, WriteMode mode);

// Writes bytes to fd, again after a partial or interrupted write. Returns how many were written:
// fewer than asked only when a write failed, and errno then says why.
std::size_t WriteFully(int fd, std::string_view bytes);

}  // namespace cv
