#include "WrapButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace cv::gui {

namespace {
constexpr double kSmallestPointSize = 6.5;
}  // namespace

void WrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the bevel and focus frame; the caption is drawn here so that it can wrap.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QRect area = rect().adjusted(3, 1, -3, -1);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // A caption that does not fit even when wrapped is drawn smaller, down to a readable size.
    QFont font = this->font();
    while (font.pointSizeF() > kSmallestPointSize) {
        const QRect needed = QFontMetrics(font).boundingRect(area, flags, text());
        if (needed.width() <= area.width() && needed.height() <= area.height()) break;
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    painter.setFont(font);
    painter.drawText(area, flags, text());
}

}  // namespace cv::gui
