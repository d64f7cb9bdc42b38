/*
 * Turns the centre point into a top-left corner: 2900 minus half of 6000 gives -100, kept; -1000
 * becomes 0.
 */
#include "environment/CentreWindow.h"

namespace cv {

void CentreWindow(WindowGeometry& window, const WindowPlacement& placement) {
    float left = static_cast<float>(placement.CentreX) - window.WidthTwips() / 2.0f;
    if (left < -200.0f) left = 0.0f;
    float top = static_cast<float>(placement.CentreY) - window.HeightTwips() / 2.0f;
    if (top < -200.0f) top = 0.0f;
    window.MoveTo(left, top);
}

}  // namespace cv
