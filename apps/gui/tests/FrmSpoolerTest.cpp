/*
 * Runs the spooler form against a made-up list of window titles to see when it stays open, how its
 * message grows and where it is placed.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "FrmSpooler.h"
#include "GuiTestSupport.h"
#include "Twips.h"

namespace cv::gui::test {
namespace {

// A display whose window titles the test sets.
struct FakeWindows : TopLevelWindows {
    std::vector<std::string> titles;
    std::vector<std::string> Titles() override { return titles; }
};

TEST(FrmSpooler, ShowsItsControlsAndClosesAtTheFirstTickWithoutASpooler) {
    FakeWindows windows;
    windows.titles = {"Terminal"};
    FrmSpooler form(windows, WindowPlacement{});
    EXPECT_EQ(form.windowTitle(), "Checking MAPI Spooler");
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.Message()->text(), "Waiting for MAPI Spooler");
    EXPECT_EQ(form.DismissButton()->text(), "Dismiss");
    EXPECT_EQ(form.Timer()->interval(), 1000);
    EXPECT_TRUE(form.Timer()->isActive());

    form.show();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitFor([&] { return !form.isVisible(); }, 3000));
    // The interval is 1000 ms; the lower bound of 800 allows for timer tolerance and still proves
    // that the form did not close at once.
    EXPECT_GE(clock.elapsed(), 800);
}

TEST(FrmSpooler, AddsADotPerCheckUpToFortyCharactersAndDismissCloses) {
    FakeWindows windows;
    windows.titles = {"Terminal", "wms spooler"};
    FrmSpooler form(windows, WindowPlacement{});
    form.show();
    // Calls the check directly instead of waiting 20 seconds. The message starts at 24 characters,
    // so 16 dots reach 40 and the last four calls add none.
    for (int tick = 0; tick < 20; ++tick) form.SpoolerCheck();
    EXPECT_EQ(form.Message()->text(), "Waiting for MAPI Spooler................");
    EXPECT_TRUE(form.isVisible());

    QTest::mouseClick(form.DismissButton(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST(FrmSpooler, IsCentredOnThePlacementArea) {
    FakeWindows windows;
    WindowPlacement placement;
    placement.CentreX = 7200;  // five inches
    placement.CentreY = 4320;  // three inches
    FrmSpooler form(windows, placement);
    const QRect frame = form.frameGeometry();
    const double dpi = ScreenDpi(&form);
    // At 96 dpi this is 480 pixels across and 288 down, give or take 2 for rounding.
    EXPECT_NEAR(frame.center().x(), 5 * dpi, 2);
    EXPECT_NEAR(frame.center().y(), 3 * dpi, 2);
}

}  // namespace
}  // namespace cv::gui::test
