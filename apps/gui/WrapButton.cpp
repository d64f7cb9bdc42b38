/*
 * Paints a push button's caption over several lines in a font shrunk until it fits, measuring and
 * drawing with the same area and flags so that a caption measured as fitting also shows whole.
 */
#include "WrapButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace cv::gui {

namespace {
constexpr double kSmallestPointSize = 6.5;
constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap;

QRect CaptionArea(const QWidget& button) { return button.rect().adjusted(3, 1, -3, -1); }

bool Fits(const QFont& font, const QRect& area, const QString& text) {
    const QRect needed = QFontMetrics(font).boundingRect(area, kFlags, text);
    return needed.width() <= area.width() && needed.height() <= area.height();
}
}  // namespace

QFont WrapButton::CaptionFont() const {
    QFont font = this->font();
    // Goes down in half-point steps: a 9 point font may become 8.5, 8 and so on to 6.5. A font
    // sized in pixels reports -1 points and is left as it is.
    while (font.pointSizeF() > kSmallestPointSize && !Fits(font, CaptionArea(*this), text()))
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

bool WrapButton::CaptionFits() const { return Fits(CaptionFont(), CaptionArea(*this), text()); }

void WrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the bevel and focus frame; the caption is drawn here so that it can wrap.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setFont(CaptionFont());
    painter.drawText(CaptionArea(*this), kFlags, text());
}

}  // namespace cv::gui
