#pragma once

#include <string>

namespace cv {

// The installation-wide options of a data set, from the table SERVERSETTINGS of its main database.
// Members keep the column names; flags start false and texts empty, and a setting the table does
// not supply keeps its value.
struct ServerSettings {
    bool ApprovalRequiresChange = false;
    bool RealNames = false;
    bool WindowsLogin = false;
    bool MapDwgToPartno = false;
    bool MapShortDwgToPartno = false;
    bool Developmentrevisions = false;
    bool PartsEnabled = false;
    bool PartsFromReg = false;
    bool groupnopartprefix = false;
    bool Owners = false;
    bool WORKFLOW = false;
    std::string TransPrefix;
    std::string MailPrefix;
    std::string ChangeReqPrefix;
    std::string ChangeNotePrefix;
    std::string IssuePrefix;
    std::string ScanPrefix;
    std::string ChangeRequestWorkPath;
    bool ProjectSecurity = false;
    bool DocumentSecurity = false;
    std::string InternalDocFormat;
    std::string DocExtension;  // ".HTM", ".RTF" or ".PDF", from InternalDocFormat
    std::string partslistsheet;
    std::string distlistsheet;
    std::string histlistsheet;
    std::string inspsheet;
    std::string revnotesheet;
    bool NamedPlots = false;
    std::string PrinterFont;
    std::string PrinterFontSize;
    std::string TransMittalDoc;
    std::string ChangeReqDoc;
    std::string IssueNoteDoc;
    std::string RevNoteDoc;
    bool MultiEdit = false;
    bool ViewWhileEdit = false;
    bool ForceRefIssue = false;
    bool WorkflowUserFile = false;  // the marker file CVUSER4WORKFLOW.DAT exists in the central folder
};

// The values the rest of the installation keeps beside the record: the temporary print file and
// separate copies of nine settings (three of them as the text "True"/"False").
struct ServerSettingsCopies {
    std::string TempPrintFile;
    bool RealNames = false;
    bool WindowsLogin = false;
    bool MapDwgToPartno = false;
    bool MapShortDwgToPartno = false;
    bool groupnopartprefix = false;
    bool PartsFromReg = false;
    std::string Developmentrevisions;
    std::string PartsEnabled;
    std::string ApprovalRequiresChange;
};

// How a settings editor shows one setting: its column, label, type word and key.
struct ServerSettingDescription {
    const char* column;
    const char* label;
    const char* typeWord;
    const char* key;
};

// The settings in the order the loader reads them.
const ServerSettingDescription* ServerSettingDescriptions(std::size_t& count);

}  // namespace cv
