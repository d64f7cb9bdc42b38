#pragma once

#include <string>
#include <string_view>

namespace cv {

// Who may read a file that is written.
enum class FileAccess {
    AsBefore,   // an existing file keeps its mode; a new one gets the usual mode less the umask
    OwnerOnly,  // group and others lose every permission (the file holds a secret)
};

// Replaces (or creates) hostPath with bytes so that readers see either the old file or the whole new
// one: the bytes go to a temporary file in the same folder, are flushed, and the temporary file is
// renamed over the destination. An existing read-only destination is refused (ComError 70), as the
// original platform refused to overwrite it. A symbolic link is written through: the file it leads to
// is replaced and the link stays. The replaced file keeps its owner, group and mode; where the owner
// cannot be kept (another user's file in a shared folder) the file is rewritten in place instead.
void ReplaceFileContents(const std::string& hostPath, std::string_view bytes,
                         FileAccess access = FileAccess::AsBefore);

// Appends bytes to hostPath (created when missing) in one write, so that several workstations
// appending to the same file do not interleave inside an entry.
void AppendToFile(const std::string& hostPath, std::string_view bytes);

// Copies source to destination through a temporary file in the destination's folder and a rename:
// the destination is never left half-written. The copy keeps the source's permission bits and
// modification time. overwrite false and an existing destination raise ComError 58; a read-only
// destination ComError 70; a missing destination folder ComError 76.
void SafeFileCopy(const std::string& hostSource, const std::string& hostDestination, bool overwrite);

}  // namespace cv
