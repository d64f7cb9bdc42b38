#include "platform/ado/sqlite/SqliteFileHead.h"

#include <sqlite3.h>

#include <memory>

namespace cv::ado::sqlite {

std::optional<FileHead> ReadFileHead(const std::string& hostPath, std::size_t bytes) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (vfs == nullptr) return std::nullopt;
    // The layer opens only names its xFullPathname made (a symbolic link resolved, a relative path
    // made absolute), as SQLite's own open hands it; given the link itself it refuses the file. The
    // name is followed by two NULs, where SQLite's URI parameters would be.
    const auto room = static_cast<std::size_t>(vfs->mxPathname) + 2;
    std::unique_ptr<char[]> fullPath(new char[room]());
    // SQLITE_OK_SYMLINK says a link was followed.
    const int resolved = vfs->xFullPathname(vfs, hostPath.c_str(), vfs->mxPathname + 1, fullPath.get());
    if ((resolved & 0xff) != SQLITE_OK) return std::nullopt;
    std::unique_ptr<char[]> storage(new char[static_cast<std::size_t>(vfs->szOsFile)]());
    auto* file = reinterpret_cast<sqlite3_file*>(storage.get());
    int flags = 0;
    if (vfs->xOpen(vfs, fullPath.get(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) != SQLITE_OK) {
        // A failed open leaves nothing to close, unless the layer set its methods after all.
        if (file->pMethods != nullptr) file->pMethods->xClose(file);
        return std::nullopt;
    }
    FileHead head;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) == SQLITE_OK && size > 0) head.size = static_cast<uint64_t>(size);
    const std::size_t wanted = head.size < bytes ? static_cast<std::size_t>(head.size) : bytes;
    head.bytes.assign(wanted, '\0');
    if (wanted > 0 && file->pMethods->xRead(file, head.bytes.data(), static_cast<int>(wanted), 0) != SQLITE_OK)
        head.bytes.clear();
    file->pMethods->xClose(file);
    return head;
}

}  // namespace cv::ado::sqlite
