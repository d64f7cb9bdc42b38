#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace cv::gui {

// Where a rectangle laid out for one panel size lies when the panel has another size: every edge
// keeps its proportional place, so controls grow and shrink with the window and keep their gaps.
QRect ScaleRect(const QRect& design, const QSize& designSize, const QSize& actual);

// The font size that goes with a scale factor: fonts grow with a larger window, up to twice their
// size, but never shrink below the size they were designed with, so text stays readable.
double ScaledPointSize(double designPointSize, double scale);

// A panel that keeps each child at its proportional rectangle whatever the panel's size. Children
// are added with their rectangle at the design size; resizing the panel rescales all of them.
class ElasticPanel : public QWidget {
public:
    ElasticPanel(QSize designSize, QWidget* parent = nullptr);

    // Makes the widget a child of the panel, placed at `design` (pixels at the design size).
    void AddChild(QWidget* child, const QRect& design);

    QSize DesignSize() const { return designSize_; }
    QSize sizeHint() const override { return designSize_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Child {
        QWidget* widget;
        QRect design;
        QFont font;
    };
    void Place(const Child& child);

    QSize designSize_;
    std::vector<Child> children_;
};

}  // namespace cv::gui
