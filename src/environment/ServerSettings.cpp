/*
 * Holds a fixed table that describes the server settings for an editor and hands it out as a
 * pointer with a row count. The rows follow the order of the load steps in ServerSettingsLoad.cpp,
 * where a setting with a separate copy takes two steps but has one row here. The table holds no
 * values; those live in ServerSettings.
 */
#include "environment/ServerSettings.h"

#include <iterator>

namespace cv {

namespace {

// The key is the column name in capitals except in two rows, where NO is added: MapDwgToPartno has
// the key MAPDWGNOTOPARTNO and MapShortDwgToPartno has MAPSHORTDWGNOTOPARTNO. A key therefore
// can't be worked out from its column. DocExtension and WorkflowUserFile have no row because the
// loader derives them instead of reading a column.
constexpr ServerSettingDescription kDescriptions[] = {
    {"RealNames", "Use Real File Names", "BOOLEAN", "REALNAMES"},
    {"WindowsLogin", "Use Windows Security", "BOOLEAN", "WINDOWSLOGIN"},
    {"MapDwgToPartno", "Part Number is Dwgno", "BOOLEAN", "MAPDWGNOTOPARTNO"},
    {"MapShortDwgToPartno", "Part Number is Dwgno without rev", "BOOLEAN", "MAPSHORTDWGNOTOPARTNO"},
    {"Developmentrevisions", "Use Development Revisions", "BOOLEAN", "DEVELOPMENTREVISIONS"},
    {"PartsEnabled", "Enable Parts Module", "BOOLEAN", "PARTSENABLED"},
    {"ApprovalRequiresChange", "Approval Requires a Change", "BOOLEAN", "APPROVALREQUIRESCHANGE"},
    {"groupnopartprefix", "Map Group prefix to Part Numbers", "BOOLEAN", "GROUPNOPARTPREFIX"},
    {"PartsFromReg", "Get new part numbers from Registers", "BOOLEAN", "PARTSFROMREG"},
    {"Owners", "Enable Owner System", "BOOLEAN", "OWNERS"},
    {"WORKFLOW", "Enable WorkFlow System", "BOOLEAN", "WORKFLOW"},
    {"MailPrefix", "Mail Reference Prefix", "TEXT", "MAILPREFIX"},
    {"ChangeReqPrefix", "Change Request No. Prefix", "TEXT", "CHANGEREQPREFIX"},
    {"ChangeNotePrefix", "Change Note No. Prefix(Approved Request)", "TEXT", "CHANGENOTEPREFIX"},
    {"TransPrefix", "Transmittal No. Prefix", "TEXT", "TRANSPREFIX"},
    {"IssuePrefix", "Issue Note No. Prefix", "TEXT", "ISSUEPREFIX"},
    {"ScanPrefix", "Scan Filename Prefix", "TEXT", "SCANPREFIX"},
    {"ChangeRequestWorkPath", "ChangeRequestWorkPath", "WORKPATH", "CHANGEREQUESTWORKPATH"},
    {"ProjectSecurity", "Enable Project Security", "BOOLEAN", "PROJECTSECURITY"},
    {"DocumentSecurity", "Enable Document Security", "BOOLEAN", "DOCUMENTSECURITY"},
    {"InternalDocFormat", "Internal Document format", "DOCFORMAT", "INTERNALDOCFORMAT"},
    {"partslistsheet", "Part/BOM/Schedule SheetNo Value", "TEXT", "PARTSLISTSHEET"},
    {"distlistsheet", "Distribution SheetNo Value", "TEXT", "DISTLISTSHEET"},
    {"histlistsheet", "History SheetNo Value", "TEXT", "HISTLISTSHEET"},
    {"inspsheet", "Inspection SheetNo Value", "TEXT", "INSPSHEET"},
    {"revnotesheet", "Revision Note SheetNo Value", "TEXT", "REVNOTESHEET"},
    {"NamedPlots", "Only Allow Named Plots", "BOOLEAN", "NAMEDPLOTS"},
    {"TransMittalDoc", "Transmittal Doc", "BASEFILE", "TRANSMITTALDOC"},
    {"ChangeReqDoc", "Change Request Doc", "TEXT", "CHANGEREQDOC"},
    {"IssueNoteDoc", "IssueNote Doc", "TEXT", "ISSUENOTEDOC"},
    {"RevNoteDoc", "RevNote Doc", "TEXT", "REVNOTEDOC"},
    {"MultiEdit", "Multi Edit", "BOOLEAN", "MULTIEDIT"},
    {"ViewWhileEdit", "View While Edit", "BOOLEAN", "VIEWWHILEEDIT"},
    {"ForceRefIssue", "Force Reference Issue", "BOOLEAN", "FORCEREFISSUE"},
    {"PrinterFont", "Printer Font", "FONT", "PRINTERFONT"},
    {"PrinterFontSize", "Printer Font Size", "READONLY", "PRINTERFONTSIZE"},
};

}  // namespace

// The array has no end marker, so callers must stop at count. It has static storage, so the
// pointer stays valid for the whole run and must not be freed.
const ServerSettingDescription* ServerSettingDescriptions(std::size_t& count) {
    count = std::size(kDescriptions);
    return kDescriptions;
}

}  // namespace cv
