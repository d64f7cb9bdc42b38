#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "GuiTestSupport.h"
#include "WrapButton.h"

namespace cv::gui::test {
namespace {

// What a reader needs of a grid: a header in the grid's own font, every header caption and every
// cell shown whole, and all rows without scrolling.
void ExpectReadable(QTableWidget* grid, const std::string& where) {
    QHeaderView* header = grid->horizontalHeader();
    EXPECT_DOUBLE_EQ(header->font().pointSizeF(), grid->font().pointSizeF()) << where;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int width = header->sectionSize(c);
        EXPECT_GE(width, header->sectionSizeHint(c)) << where << " header " << c;
        EXPECT_GE(width, static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c)) << where << " cells " << c;
    }
    if (grid->objectName() == "grdSelections") {
        EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0) << where << ": rows hidden";
    }
}

// The window at its default size, filling the screen, back at the default size, and at its
// smallest: grids and captions stay readable. Run at scale 1 and (a second run) QT_SCALE_FACTOR=2;
// with CV_SCREENSHOT_DIR set, each size leaves a picture there.
TEST(WindowLayout, GridsAndCaptionsStayReadableAtEverySize) {
    SampleProgram sample;
    GuiProgram gui(*sample.program);
    FrmSQLBuilder& window = gui.Window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Rows of every length in the history, as a build leaves them.
    gui.Model().SetLoginScriptBox("Provider=SQLite;Data Source=Z:" + (sample.temp / "target.db"));
    gui.Model().BuildDatabase();
    ASSERT_GT(window.History()->rowCount(), 10);

    const QSize design = window.size();
    const struct {
        const char* name;
        QSize size;
    } sizes[] = {
        {"default", design},
        {"maximised", window.screen()->availableGeometry().size()},
        {"restored", design},
        {"smallest", QSize(1, 1)},  // held at the window's minimum size
    };
    const QString shots = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    const QString scale = window.devicePixelRatioF() > 1 ? QString("-x%1").arg(window.devicePixelRatioF()) : "";
    for (const auto& size : sizes) {
        window.resize(size.size);
        QTest::qWait(100);
        const std::string where = std::string(size.name) + " " + std::to_string(window.width()) + "x" +
                                  std::to_string(window.height());
        ExpectReadable(window.Selections(), where + " selections");
        ExpectReadable(window.History(), where + " history");
        for (WrapButton* button : window.findChildren<WrapButton*>())
            EXPECT_TRUE(button->CaptionFits()) << where << ": " << button->text().toStdString();
        auto* option = window.findChild<QCheckBox*>("chkClearTable");
        const int indicator = option->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                              option->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        EXPECT_LE(QFontMetrics(option->font()).horizontalAdvance(option->text()) + indicator, option->width())
            << where << ": the option's caption";
        auto* instructions = window.findChild<QLabel*>("Label1");
        EXPECT_LE(instructions->heightForWidth(instructions->width()), instructions->height()) << where << ": the instructions";
        if (!shots.isEmpty()) window.grab().save(shots + "/cvsqlbuilder-gui-" + size.name + scale + ".png");
    }
    EXPECT_EQ(window.font().pointSizeF(), window.History()->horizontalHeader()->font().pointSizeF());
}

}  // namespace
}  // namespace cv::gui::test
