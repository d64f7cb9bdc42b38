#pragma once

#include "environment/WorkstationConfig.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"

#include <cstdint>

namespace cv {

// The area on which secondary windows are centred, in twips, and its centre.
struct WindowPlacement {
    int32_t Left = 0;
    int32_t Width = 15000;
    int32_t Top = 0;
    int32_t Height = 11500;
    int32_t CentreX = 0;
    int32_t CentreY = 0;
};

// The screen's size in twips (15 twips to a pixel at 96 dpi); the command line has no screen and
// uses the size of a common 1024 x 768 one.
struct ScreenSize {
    int32_t WidthTwips = 15360;
    int32_t HeightTwips = 11520;
};

// Reads SCREEN.DAT in the local folder. Never fails: a missing, unreadable, short or implausible
// file gives the defaults (the area 0, 15000, 0, 11500 centred on the screen).
WindowPlacement ReadWindowPlacement(const DriveMap& drives, const CodePage& codePage, const WorkstationConfig& config,
                                    ScreenSize screen);

}  // namespace cv
