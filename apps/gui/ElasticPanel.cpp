/*
 * Keeps child widgets at proportional places and sizes inside a panel. AddChild stores each widget
 * with its design rectangle and font, and Place recomputes both from those stored values on adding
 * and on every resize, so rounding does not build up over repeated resizes.
 */
#include "ElasticPanel.h"

#include <QCheckBox>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace cv::gui {

namespace {

int ScaleEdge(int edge, int designLength, int actualLength) {
    if (designLength <= 0) return edge;
    return static_cast<int>(std::lround(static_cast<double>(edge) * actualLength / designLength));
}

}  // namespace

// Edges are scaled rather than widths, so neighbours that touch still touch: going from width 100
// to 150, an edge at 15 becomes 23 both as one control's right and the next one's left. A tiny
// result is held at one pixel.
QRect ScaleRect(const QRect& design, const QSize& designSize, const QSize& actual) {
    const int left = ScaleEdge(design.x(), designSize.width(), actual.width());
    const int top = ScaleEdge(design.y(), designSize.height(), actual.height());
    const int right = ScaleEdge(design.x() + design.width(), designSize.width(), actual.width());
    const int bottom = ScaleEdge(design.y() + design.height(), designSize.height(), actual.height());
    return QRect(left, top, std::max(right - left, 1), std::max(bottom - top, 1));
}

double ScaledPointSize(double designPointSize, double scale) { return designPointSize * std::clamp(scale, 1.0, 2.0); }

ElasticPanel::ElasticPanel(QSize designSize, QWidget* parent) : QWidget(parent), designSize_(designSize) {
    resize(designSize_);
}

void ElasticPanel::AddChild(QWidget* child, const QRect& design) {
    child->setParent(this);
    children_.push_back({child, design, child->font()});
    Place(children_.back());
}

void ElasticPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const Child& child : children_) Place(child);
}

void ElasticPanel::Place(const Child& child) {
    child.widget->setGeometry(ScaleRect(child.design, designSize_, size()));
    // The tighter direction sets the font scale, so text does not outgrow a panel stretched only
    // one way.
    const double scale = std::min(static_cast<double>(width()) / designSize_.width(),
                                  static_cast<double>(height()) / designSize_.height());
    QFont font = child.font;
    if (font.pointSizeF() > 0) font.setPointSizeF(ScaledPointSize(child.font.pointSizeF(), scale));
    // A check box's caption cannot wrap: where it does not fit its box it is set a little smaller,
    // down to a readable size.
    if (auto* box = qobject_cast<QCheckBox*>(child.widget); box && font.pointSizeF() > 0) {
        const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                              box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 4;
        // The box already has its new width here. An 8 point caption steps through 7.5 and 7 and
        // stops at 6.5 even if it still does not fit.
        while (font.pointSizeF() > 6.5 &&
               QFontMetrics(font).horizontalAdvance(box->text()) + indicator > box->width()) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
        }
    }
    child.widget->setFont(font);
}

}  // namespace cv::gui
