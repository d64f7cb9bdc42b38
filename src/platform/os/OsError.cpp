/*
 * Turns an errno into a ComError whose text ends with the path. The two-argument form searches a
 * fixed table of known codes and, when none fits, hands over to the three-argument form, which
 * uses the system's own wording.
 */
#include "platform/os/OsError.h"

#include "platform/ErrorNumbers.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace cv {

namespace {

// Ties one errno to a runtime error number and its message; several codes may share a number.
struct ErrnoRow {
    int errnum;
    int32_t number;
    const char* text;
};

// errno -> the runtime error number and text a file operation reported on the original platform.
constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, err::kFileNotFound, "File not found"},
    {ENOTDIR, err::kPathNotFound, "Path not found"},
    {EACCES, err::kPermissionDenied, "Permission denied"},
    {EPERM, err::kPermissionDenied, "Permission denied"},
    {EROFS, err::kPermissionDenied, "Permission denied"},
    {ETXTBSY, err::kPermissionDenied, "Permission denied"},
    {EBUSY, err::kPermissionDenied, "Permission denied"},
    {EEXIST, 58, "File already exists"},
    {ENOSPC, 61, "Disk full"},
    {EDQUOT, 61, "Disk full"},
    {ENAMETOOLONG, err::kBadFileNameOrNumber, "Bad file name or number"},
    {EISDIR, err::kPathFileAccess, "Path/File access error"},
    {ELOOP, err::kPathFileAccess, "Path/File access error"},
    {ENOTEMPTY, err::kPathFileAccess, "Path/File access error"},
};

}  // namespace

ComError OsError(int errnum, std::string_view path) {
    for (const auto& row : kErrnoTable) {
        // ENOSPC on "/data/a.log" gives number 61 and "Disk full: /data/a.log".
        if (row.errnum == errnum) return ComError(row.number, std::string(row.text) + ": " + std::string(path));
    }
    // Codes outside the table share one general number, so the strerror text is what tells them
    // apart.
    return OsError(err::kPathFileAccess, errnum, path);
}

ComError OsError(int32_t number, int errnum, std::string_view path) {
    // The strerror text is copied into a string right away because a later call may overwrite its
    // buffer.
    return ComError(number, std::string(std::strerror(errnum)) + ": " + std::string(path));
}

}  // namespace cv
