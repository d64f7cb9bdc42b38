#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace cv::gui {

double ScreenDpi(const QWidget* widget) {
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Without any screen the common 96 dpi is the best guess.
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

int TwipsToPixels(double twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch)); }

double PixelsToTwips(int pixels, double dpi) { return pixels * kTwipsPerInch / dpi; }

QRect TwipsRect(int left, int top, int width, int height, double dpi) {
    const int x = TwipsToPixels(left, dpi);
    const int y = TwipsToPixels(top, dpi);
    // Right and bottom edges are rounded on their own so neighbouring controls keep their gaps.
    return QRect(x, y, TwipsToPixels(left + width, dpi) - x, TwipsToPixels(top + height, dpi) - y);
}

QSize TwipsSize(int width, int height, double dpi) { return QSize(TwipsToPixels(width, dpi), TwipsToPixels(height, dpi)); }

}  // namespace cv::gui
