#pragma once

#include <QPushButton>

namespace cv::gui {

// A push button whose caption wraps onto further lines when the button is too narrow for it, as
// the window's small fixed-size buttons need ("Copy to Clipboard" in a button a third as wide).
class WrapButton : public QPushButton {
public:
    explicit WrapButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace cv::gui
