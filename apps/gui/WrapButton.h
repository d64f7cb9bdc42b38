#pragma once

#include <QPushButton>

namespace cv::gui {

// A push button whose caption wraps onto further lines when the button is too narrow for it, as
// the window's small fixed-size buttons need ("Copy to Clipboard" in a button a third as wide).
class WrapButton : public QPushButton {
public:
    explicit WrapButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent) {}

    // The font the caption is drawn in: the button's own, or smaller where the caption does not fit
    // even when wrapped, down to the smallest readable size.
    QFont CaptionFont() const;
    // Whether the whole caption shows (in CaptionFont).
    bool CaptionFits() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace cv::gui
