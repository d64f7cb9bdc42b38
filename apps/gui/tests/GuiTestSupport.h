#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "FrmSQLBuilder.h"
#include "GuiProgram.h"
#include "environment/Program.h"
#include "platform/ui/ScriptedUi.h"
#include "sample/SampleDataset.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace cv::gui::test {

using TempFolder = cv::testsupport::TempFolder;

using testsupport::ReadBytes;

// Writes a sample installation that serves as drive C: of the given folder.
inline void WriteSample(const std::filesystem::path& c, int64_t rows = 3) {
    ::unsetenv("MANDISK");
    ::unsetenv("MANNUM");
    sample::WriteSampleDataset(c.string(), rows, Secret(UserSettings::kFactoryDataSetPassword));
}

// A program over a sample installation with a scripted Ui: start-up is run by GuiProgram.
struct SampleProgram {
    TempFolder temp;
    ScriptedUi ui;
    std::unique_ptr<Program> program;

    explicit SampleProgram(bool writeSample = true) {
        if (writeSample) WriteSample(C());
        DriveMap drives(temp / "drives", temp / "unc");
        drives.MapDrive('C', C().string());
        program = std::make_unique<Program>(ui, std::move(drives), CodePage(), UserSettings{});
    }

    std::filesystem::path C() const { return temp / "c"; }
};

// Waits, running events, until the condition holds or the time is up; returns the condition.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

inline QPushButton* Button(const QWidget& window, const char* name) {
    return window.findChild<QPushButton*>(name);
}

}  // namespace cv::gui::test
