/*
 * Builds the program's state in declaration order, so the registry and the data-access context
 * receive members that already exist, then sets the context's starting provider and password.
 */
#include "environment/Program.h"

namespace cv {

Program::Program(Ui& ui_, DriveMap drives_, CodePage codePage_, UserSettings settings_, ScreenSize screen_)
    : ui(ui_),
      drives(std::move(drives_)),
      codePage(std::move(codePage_)),
      settings(std::move(settings_)),
      screen(screen_),
      registry(drives),
      data(ui, drives, codePage, config, registry) {
    data.providerString = kJetProvider;
    data.dataSetPassword = settings.DataSetPassword.Reveal();
}

}  // namespace cv
