#pragma once

#include "environment/ServerSettings.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Fields.h"
#include "platform/ui/Ui.h"

#include <string>
#include <string_view>

namespace cv {

// Where the loader puts what it reads, and what the document format depends on.
struct ServerSettingsTarget {
    ServerSettings& record;
    ServerSettingsCopies& copies;
    std::string localPath;  // for the temporary print file
};

// Reads one SERVERSETTINGS row into the target, column by column in the fixed order. A column the
// table lacks (3265) is skipped silently; any other failure shows "Error Loading Server Settings"
// and the load goes on with the next column; 3078 shows the box and ends the program. Then derives
// DocExtension and TempPrintFile from InternalDocFormat.
void ReadServerSettingsRow(Ui& ui, ado::Fields& fields, ServerSettingsTarget& target);

// Opens "SELECT * From [table]" on the connection and reads every row (the last one's values
// stand); with a mode word other than "SET" (exactly) nothing is read. The table failing to open
// shows the box once and reads nothing.
void ReadServerSettingsTable(Ui& ui, ado::Connection& connection, const std::string& sqlTableName,
                             std::string_view mode, ServerSettingsTarget& target);

// Shows the load's error box; ends the program (exit 3) when the number is 3078.
void ReportServerSettingsError(Ui& ui, const ComError& error);

}  // namespace cv

namespace cv {

class Program;

// Loads SERVERSETTINGS of the main database into the program's server settings (mode "SET"; any
// other word reads nothing), then sets WorkflowUserFile from the marker file CVUSER4WORKFLOW.DAT in
// the central folder. Errors are boxed and the load goes on; 3078 ends the program.
void LoadServerSettings(Program& program, std::string_view mode);

}  // namespace cv
