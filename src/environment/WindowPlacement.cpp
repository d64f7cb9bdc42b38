/*
 * Reads four numbers from the placement file, derives the centre of that area and accepts the
 * result only when position and size are plausible. A missing file, an implausible area and an
 * exception while reading all lead to the same defaults, so the caller needs no error handling.
 */
#include "environment/WindowPlacement.h"

#include "platform/ComError.h"
#include "platform/os/FileSystem.h"
#include "platform/TextCase.h"
#include "platform/os/TextReader.h"
#include "platform/variant/Conversions.h"

#include <cmath>
#include <optional>
#include <string>

namespace cv {

namespace {

// Only the centre comes from the screen: 15360 by 11520 twips gives 7680 and 5760, while the area
// keeps the struct's own values.
WindowPlacement Defaults(ScreenSize screen) {
    WindowPlacement placement;
    placement.CentreX = RoundToLong(screen.WidthTwips / 2.0);
    placement.CentreY = RoundToLong(screen.HeightTwips / 2.0);
    return placement;
}

std::optional<WindowPlacement> ReadFile(const std::string& hostPath, const CodePage& codePage) {
    TextReader reader(hostPath, codePage);
    std::string values[4];
    // The file's order is left, width, top, height, hence the indexes below.
    for (auto& value : values) value = reader.ReadField();
    // Five further values follow; this program reads past them and does not use them.
    for (int i = 0; i < 5 && !reader.AtEnd(); ++i) reader.ReadField();

    const double width = Val(values[1]);
    const double height = Val(values[3]);
    WindowPlacement placement;
    placement.Left = RoundToLong(Val(values[0]));
    placement.Width = RoundToLong(width);
    placement.Top = RoundToLong(Val(values[2]));
    placement.Height = RoundToLong(height);
    // Half of the unrounded size is added to the rounded edge: top 100 and height 11500 give 5850.
    placement.CentreX = RoundToLong(placement.Left + width / 2);
    placement.CentreY = RoundToLong(placement.Top + height / 2);

    const bool valid = placement.Left >= -60 && placement.Top >= -60 && placement.Width >= 500 &&
                       placement.Width <= 50000 && placement.Height >= 500 && placement.Height <= 40000;
    if (!valid) return std::nullopt;
    return placement;
}

}  // namespace

WindowPlacement ReadWindowPlacement(const DriveMap& drives, const CodePage& codePage, const WorkstationConfig& config,
                                    ScreenSize screen) {
    try {
        const std::string host = drives.ToHost(std::string(TrimSpaces(config.LocalPath)) + "\\SCREEN.DAT");
        if (!ListDirectory(host).empty()) {
            if (auto placement = ReadFile(host, codePage)) return *placement;
        }
    } catch (const std::exception&) {
        // Any trouble with the file means the defaults; the placement is a convenience only.
    }
    return Defaults(screen);
}

}  // namespace cv
