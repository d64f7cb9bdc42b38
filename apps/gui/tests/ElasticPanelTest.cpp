#include <gtest/gtest.h>

#include "ElasticPanel.h"
#include "Twips.h"

namespace cv::gui {
namespace {

TEST(ElasticPanel, RectanglesKeepTheirProportionalPlace) {
    struct Case {
        QRect design;
        QSize designSize, actual;
        QRect expected;
    };
    const Case cases[] = {
        {QRect(10, 20, 30, 40), QSize(100, 100), QSize(100, 100), QRect(10, 20, 30, 40)},
        {QRect(10, 20, 30, 40), QSize(100, 100), QSize(200, 50), QRect(20, 10, 60, 20)},
        // Neighbours that touch at the design size still touch after scaling.
        {QRect(0, 0, 33, 10), QSize(100, 100), QSize(150, 100), QRect(0, 0, 50, 10)},
        {QRect(33, 0, 33, 10), QSize(100, 100), QSize(150, 100), QRect(50, 0, 49, 10)},
        // A tiny window never gives a control no size at all.
        {QRect(10, 10, 5, 5), QSize(100, 100), QSize(5, 5), QRect(1, 1, 1, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(ScaleRect(c.design, c.designSize, c.actual), c.expected);
}

TEST(ElasticPanel, FontsGrowWithTheWindowButNeverShrink) {
    EXPECT_DOUBLE_EQ(ScaledPointSize(9, 0.5), 9);
    EXPECT_DOUBLE_EQ(ScaledPointSize(9, 1.5), 13.5);
    EXPECT_DOUBLE_EQ(ScaledPointSize(9, 5), 18);
}

TEST(Twips, ConvertAtTheScreenResolution) {
    EXPECT_EQ(TwipsToPixels(1440, 96), 96);
    EXPECT_EQ(TwipsToPixels(13035, 96), 869);
    EXPECT_EQ(TwipsToPixels(1440, 120), 120);
    // Edges are rounded on their own, so a rectangle's right edge is where the next one starts.
    EXPECT_EQ(TwipsRect(720, 120, 11295, 1095, 96), QRect(48, 8, 753, 73));
}

}  // namespace
}  // namespace cv::gui
