#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/os/UniqueFd.h"

namespace cv {

// The file a conversion writes its copy into, beside the destination ("DEST.converting-XXXXXXXX").
// The conversion holds an exclusive flock on it for as long as this object lives; the lock goes with
// the process however it ends, so a later conversion can tell a copy still being written from one
// left behind by a conversion that was killed. The file (and any journal beside it) is removed when
// the object goes, unless Keep was called.
class ConversionTemporary {
public:
    // Picks a free name and has create make the file there (create must refuse a name that exists).
    explicit ConversionTemporary(const std::string& destinationHost,
                                 const std::function<void(const std::string& hostPath)>& create);
    ~ConversionTemporary();
    ConversionTemporary(const ConversionTemporary&) = delete;
    ConversionTemporary& operator=(const ConversionTemporary&) = delete;

    const std::string& Path() const { return path_; }

    // The copy has been moved into place: nothing is removed at the end.
    void Keep() { path_.clear(); }

private:
    std::string path_;
    UniqueFd lock_;
};

// Removes the temporary copies beside destinationHost that no running conversion holds, with their
// journals (a conversion killed, or stopped by a second signal, leaves its copy behind). A copy whose
// lock cannot be examined (a file system without locks) is left alone. Returns the removed copies.
std::vector<std::string> RemoveAbandonedConversions(const std::string& destinationHost);

}  // namespace cv
