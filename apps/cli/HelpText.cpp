/*
 * Builds the closing part of the help text and the version line. The database keys are taken from
 * the selection grid at run time, so they follow the grid, while the environment and exit status
 * lists are fixed text to be kept in step with the code by hand.
 */
#include "HelpText.h"

#include "builder/SelectionGrid.h"

namespace cv::cli {

std::string HelpFooter() {
    std::string keys;
    // The comma goes before every key but the first, so keys A and B give "A,B".
    for (const char* key : builder::SelectionKeys()) keys += std::string(keys.empty() ? "" : ",") + key;
    // Adjacent literals merge into one before and one after keys, which makes both joins
    // std::string additions. Backslashes are doubled in the source, so four print as two.
    return "Databases (the grid's keys, for --create and --transfer; case does not matter; none for none):\n"
           "  " + keys + "\n"
           "\n"
           "Environment:\n"
           "  CV_DRIVE_A .. CV_DRIVE_Z  host folder that serves as that drive letter (C:\\ and so on)\n"
           "  CV_UNC_ROOT               host folder under which \\\\server\\share\\... is found\n"
           "  CV_CODEPAGE               the ANSI code page of the installation's text files (WINDOWS-1252)\n"
           "  MANDISK, MANNUM           select the workstation configuration file MANDISK\\MANPATW<MANNUM>.CFG\n"
           "  CV_ODBC_DRIVER            the ODBC driver for SQL Server connections (FreeTDS)\n"
           "  CV_DATASET_PASSWORD       the data set password, in place of the settings file's\n"
           "  CV_TEST_PASSWORD          the test password, in place of the settings file's\n"
           "  CV_SETTINGS_FILE          the settings file (~/.config/cvsqlbuilder/settings.ini, mode 0600)\n"
           "  XDG_CONFIG_HOME, XDG_DATA_HOME, HOME  where the settings file and the default drive folders are\n"
           "  DISPLAY                   the X display whose clipboard copy-to-clipboard uses\n"
           "\n"
           "Exit status:\n"
           "  0    done\n"
           "  1    the command reported a failure\n"
           "  2    usage: an unknown command or option, a missing or out-of-range value\n"
           "  3    the program ended (a start-up failure or a box that ends the program)\n"
           "  130  stopped by SIGINT (Ctrl-C) at a row boundary\n"
           "  143  stopped by SIGTERM at a row boundary\n";
}

// The std::string on the left makes the + a concatenation when CV_VERSION is a plain literal.
std::string VersionText() { return std::string("cvsqlbuilder ") + CV_VERSION; }

}  // namespace cv::cli
