#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "builder/BuilderWindow.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/os/OsTestSupport.h"

namespace cv::test {

// A window model on a scratch drive C: in a temporary folder, with a scripted Ui.
struct WindowFixture {
    TempFolder temp;
    DriveMap drives{temp / "drives", temp / "unc"};
    CodePage codePage;
    ScriptedUi ui;
    std::unique_ptr<builder::BuilderWindow> window;

    WindowFixture() {
        std::filesystem::create_directories(temp / "c");
        drives.MapDrive('C', temp / "c");
        window = std::make_unique<builder::BuilderWindow>(
            builder::BuilderSetup{ui, drives, codePage, "582916", "ADOACCESS", nullptr, nullptr});
    }

    std::string HostPath(const std::string& windowsPath) const { return drives.ToHost(windowsPath); }
};

}  // namespace cv::test
