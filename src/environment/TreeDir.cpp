/*
 * Gives the tree directory text from the central folder; the first run stores the drive there and
 * later runs read it back.
 */
#include "environment/TreeDir.h"

#include "platform/os/FileSystem.h"
#include "platform/TextCase.h"
#include "platform/os/TextFile.h"
#include "platform/os/TextReader.h"

namespace cv {

std::string ReadTreeDir(const DriveMap& drives, const CodePage& codePage, const WorkstationConfig& config) {
    const std::string_view central = TrimSpaces(config.CentralPath);
    const std::string host = drives.ToHost(std::string(central) + "\\TREEDIR.DAT");
    if (ListDirectory(host).empty()) {
        const std::string drive(central.substr(0, 2));
        WriteTextLines(host, {drive}, codePage);
        return drive;
    }
    TextReader reader(host, codePage);
    // An existing but empty file gives the empty text; the drive is not put in its place.
    return reader.AtEnd() ? std::string() : reader.ReadLine();
}

}  // namespace cv
