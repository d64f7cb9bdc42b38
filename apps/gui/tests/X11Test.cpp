// Tests that need a real X server; they run under Xvfb (scripts/xvfb-test.sh).
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>

#include "FrmSpooler.h"
#include "GuiTestSupport.h"
#include "X11TopLevelWindows.h"

namespace cv::gui::test {
namespace {

// Asks for the titles afresh on each call, so WaitFor can poll it; only a whole, exact title
// matches.
bool HasTitle(X11TopLevelWindows& windows, const std::string& title) {
    const auto titles = windows.Titles();
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

// Another process showing one window with the given title, ended when the object goes.
struct TitledWindow {
    QProcess process;
    explicit TitledWindow(const QString& title) {
        process.start(CV_TITLED_WINDOW_PATH, {title});
        // Started means only that the process runs; its window may appear later, so the tests wait
        // for the title as well.
        process.waitForStarted();
    }
    ~TitledWindow() { Close(); }
    void Close() {
        // Makes a second call harmless: a test may close the window early and the destructor then
        // closes it again.
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        // Waits for the process to end, so that the QProcess is not destroyed while it still runs.
        process.waitForFinished();
    }
};

TEST(X11Display, ListsTopLevelWindowTitles) {
    X11TopLevelWindows windows;
    ASSERT_TRUE(windows.Connected()) << "no X display";
    TitledWindow other("Grüße from another process");
    EXPECT_TRUE(WaitFor([&] { return HasTitle(windows, "Grüße from another process"); }));
    other.Close();
    EXPECT_TRUE(WaitFor([&] { return !HasTitle(windows, "Grüße from another process"); }));

    // A display name with no server behind it must give an unconnected object with an empty list,
    // not a failure.
    X11TopLevelWindows nowhere(":4711");
    EXPECT_FALSE(nowhere.Connected());
    EXPECT_TRUE(nowhere.Titles().empty());
}

TEST(X11Spooler, AddsDotsWhileTheSpoolerWindowExistsAndClosesOnceItIsGone) {
    X11TopLevelWindows windows;
    ASSERT_TRUE(windows.Connected());
    TitledWindow spooler("wms spooler");
    // The title must be listed before the form is made, so that the form starts with a spooler
    // window present.
    ASSERT_TRUE(WaitFor([&] { return HasTitle(windows, "wms spooler"); }));

    FrmSpooler form(windows, WindowPlacement{});
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Message()->text().endsWith(".."); }, 5000));
    EXPECT_TRUE(form.isVisible());

    spooler.Close();
    EXPECT_TRUE(WaitFor([&] { return !form.isVisible(); }, 5000));
}

TEST(X11Program, StartsOnASampleInstallationAndShowsItsWindow) {
    TempFolder temp;
    WriteSample(temp / "c");
    const QString shotFolder = qEnvironmentVariable("CV_SCREENSHOT_DIR", QString::fromStdString(temp.Path().string()));
    const QString shot = shotFolder + "/cvsqlbuilder-gui.png";
    // A folder named by CV_SCREENSHOT_DIR outlives the test, and a picture left there by an
    // earlier run would satisfy the checks below.
    QFile::remove(shot);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CV_DRIVE_C", QString::fromStdString(temp / "c"));
    environment.insert("CV_SETTINGS_FILE", QString::fromStdString(temp / "settings.ini"));
    environment.remove("MANDISK");
    environment.remove("MANNUM");
    // Otherwise the child would inherit a platform chosen for this process, such as offscreen, and
    // its window would never reach the X server.
    environment.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(environment);
    program.start(CV_GUI_PATH, {"--screenshot", shot});
    ASSERT_TRUE(program.waitForStarted());

    X11TopLevelWindows windows;
    // An expectation rather than an assertion, so a missing window still lets the test go on to
    // report the exit code and error output.
    EXPECT_TRUE(WaitFor([&] { return HasTitle(windows, "Corvana SQL Dataset Builder"); }, 20000));
    // The picture is read only after the program has ended by itself, when the file is complete.
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QImage image(shot);
    ASSERT_FALSE(image.isNull()) << shot.toStdString();
    EXPECT_GT(image.width(), 600);
}

}  // namespace
}  // namespace cv::gui::test
