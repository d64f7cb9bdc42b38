#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace cv::gui {

// 1440 twips make an inch; the screen's logical resolution says how many pixels an inch is.
inline constexpr double kTwipsPerInch = 1440.0;

// The logical resolution (dots per inch) of the screen the widget is on, or of the primary screen.
double ScreenDpi(const QWidget* widget = nullptr);

int TwipsToPixels(double twips, double dpi);
double PixelsToTwips(int pixels, double dpi);
QRect TwipsRect(int left, int top, int width, int height, double dpi);
QSize TwipsSize(int width, int height, double dpi);

}  // namespace cv::gui
