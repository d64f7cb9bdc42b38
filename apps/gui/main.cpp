/*
 * Starts the graphical builder: reads the command line and user settings, builds the program and
 * its window, and runs the event loop until it ends. With the screenshot option the same window is
 * grabbed to a file and the process ends by itself.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <iostream>
#include <string>
#include <vector>

#include "GuiProgram.h"
#include "QtUi.h"
#include "environment/Settings.h"
#include "platform/ComError.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("cvsqlbuilder-gui");

    QCommandLineParser options;
    options.setApplicationDescription("Corvana SQL Dataset Builder (cvSQLBuilder2)");
    options.addHelpOption();
    const QCommandLineOption screenshot("screenshot", "Write a picture of the window to FILE (PNG) and end.", "FILE");
    options.addOption(screenshot);
    options.process(app);

    using namespace cv;
    const EnvironmentLookup environment = ProcessEnvironment();
    std::vector<std::string> warnings;
    UserSettings settings = LoadUserSettings(UserSettingsPath(environment), environment, warnings);
    for (const auto& warning : warnings) std::cerr << "cvsqlbuilder-gui: " << warning << '\n';

    // Declared before program and the window, which use it, so it is destroyed after them.
    gui::QtUi ui;
    Program program(ui, DriveMap::FromEnvironment(), CodePage::FromEnvironment(), std::move(settings),
                    gui::PrimaryScreenSize());
    // Start-up can end the program too, so building the window lies inside the try along with the
    // event loop.
    try {
        gui::GuiProgram gui(program);
        gui::FrmSQLBuilder& window = gui.Window();
        ui.SetOwner(&window);
        window.show();

        if (options.isSet(screenshot)) {
            const QString file = options.value(screenshot);
            // Give the window a moment to be mapped and painted before it is grabbed.
            QTimer::singleShot(1500, &window, [&window, file] {
                const bool saved = window.grab().save(file, "PNG");
                if (!saved) std::cerr << "cvsqlbuilder-gui: could not write " << file.toStdString() << '\n';
                // The exit code tells a calling script whether the picture was written.
                QCoreApplication::exit(saved ? 0 : 1);
            });
        }
        return app.exec();
    } catch (const ProgramEnded& ended) {
        return ended.ExitCode();
    }
}
