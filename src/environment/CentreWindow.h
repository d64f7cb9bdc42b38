#pragma once

#include "environment/WindowPlacement.h"

namespace cv {

// What CentreWindow needs of a window: its size and a way to move it, in twips. The Qt window
// implements it over its widget; tests implement it over plain numbers.
class WindowGeometry {
public:
    virtual ~WindowGeometry() = default;
    virtual float WidthTwips() const = 0;
    virtual float HeightTwips() const = 0;
    virtual void MoveTo(float leftTwips, float topTwips) = 0;
};

// Centres the window on the placement's centre point, keeping its size; an edge that would lie
// more than 200 twips off the area goes to 0 instead.
void CentreWindow(WindowGeometry& window, const WindowPlacement& placement);

}  // namespace cv
