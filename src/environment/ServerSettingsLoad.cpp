/*
 * Copies the SERVERSETTINGS table of the main database into the program's settings record and its
 * separate copies. LoadServerSettings opens the database, ReadServerSettingsTable walks the rows,
 * and ReadServerSettingsRow runs a fixed list of steps on each, one column and one target field
 * per step. Errors are caught close to where they arise, so a bad column costs its own fields
 * while a failed query ends the reading. Values derived from the document format follow after each
 * row, and the workflow marker file is checked last.
 */
#include "environment/ServerSettingsLoad.h"

#include "dbaccess/TableAccess.h"
#include "environment/Program.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/PathHelpers.h"
#include "platform/TextCase.h"
#include "platform/ado/Recordset.h"
#include "platform/variant/Conversions.h"

#include <functional>
#include <vector>

namespace cv {

namespace {

// The reading rules of the settings table.
bool Flag(const Variant& v) { return v.CBool(); }
std::string Text(const Variant& v) { return v.CStr(); }
// A null becomes empty text and so clears the field, and surrounding spaces are dropped. Flag and
// Text pass the value straight to the Variant's conversion instead.
std::string TrimmedText(const Variant& v) { return v.IsNull() ? std::string() : std::string(TrimSpaces(v.CStr())); }
bool TrimmedFlag(const Variant& v) { return TextToBool(TrimmedText(v)); }

// One step of the load: the column it reads and what it does with the value. A setting with a
// program-wide copy has two steps, so that a failure of one leaves the other's target as it was.
struct Step {
    const char* column;
    std::function<void(const Variant&, ServerSettingsTarget&)> apply;
};

// The list is built once, on first use, and shared by later calls. Where a column has two steps
// the copy comes before the record; Developmentrevisions, PartsEnabled and ApprovalRequiresChange
// are copied as text while the record holds a bool. A new column needs a step here and a row at
// the matching place in the description table.
const std::vector<Step>& Steps() {
    using T = ServerSettingsTarget;
    static const std::vector<Step> steps = {
        {"RealNames", [](const Variant& v, T& t) { t.copies.RealNames = Flag(v); }},
        {"RealNames", [](const Variant& v, T& t) { t.record.RealNames = Flag(v); }},
        {"WindowsLogin", [](const Variant& v, T& t) { t.copies.WindowsLogin = Flag(v); }},
        {"WindowsLogin", [](const Variant& v, T& t) { t.record.WindowsLogin = Flag(v); }},
        {"MapDwgToPartno", [](const Variant& v, T& t) { t.copies.MapDwgToPartno = Flag(v); }},
        {"MapDwgToPartno", [](const Variant& v, T& t) { t.record.MapDwgToPartno = Flag(v); }},
        {"MapShortDwgToPartno", [](const Variant& v, T& t) { t.copies.MapShortDwgToPartno = Flag(v); }},
        {"MapShortDwgToPartno", [](const Variant& v, T& t) { t.record.MapShortDwgToPartno = Flag(v); }},
        {"Developmentrevisions", [](const Variant& v, T& t) { t.copies.Developmentrevisions = Text(v); }},
        {"Developmentrevisions", [](const Variant& v, T& t) { t.record.Developmentrevisions = Flag(v); }},
        {"PartsEnabled", [](const Variant& v, T& t) { t.copies.PartsEnabled = Text(v); }},
        {"PartsEnabled", [](const Variant& v, T& t) { t.record.PartsEnabled = Flag(v); }},
        {"ApprovalRequiresChange", [](const Variant& v, T& t) { t.copies.ApprovalRequiresChange = Text(v); }},
        {"ApprovalRequiresChange", [](const Variant& v, T& t) { t.record.ApprovalRequiresChange = Flag(v); }},
        {"groupnopartprefix", [](const Variant& v, T& t) { t.copies.groupnopartprefix = Flag(v); }},
        {"groupnopartprefix", [](const Variant& v, T& t) { t.record.groupnopartprefix = Flag(v); }},
        {"PartsFromReg", [](const Variant& v, T& t) { t.copies.PartsFromReg = Flag(v); }},
        {"PartsFromReg", [](const Variant& v, T& t) { t.record.PartsFromReg = Flag(v); }},
        {"Owners", [](const Variant& v, T& t) { t.record.Owners = Flag(v); }},
        {"WORKFLOW", [](const Variant& v, T& t) { t.record.WORKFLOW = Flag(v); }},
        {"MailPrefix", [](const Variant& v, T& t) { t.record.MailPrefix = Text(v); }},
        {"ChangeReqPrefix", [](const Variant& v, T& t) { t.record.ChangeReqPrefix = Text(v); }},
        {"ChangeNotePrefix", [](const Variant& v, T& t) { t.record.ChangeNotePrefix = Text(v); }},
        {"TransPrefix", [](const Variant& v, T& t) { t.record.TransPrefix = Text(v); }},
        {"IssuePrefix", [](const Variant& v, T& t) { t.record.IssuePrefix = Text(v); }},
        {"ScanPrefix", [](const Variant& v, T& t) { t.record.ScanPrefix = Text(v); }},
        {"ChangeRequestWorkPath", [](const Variant& v, T& t) { t.record.ChangeRequestWorkPath = Text(v); }},
        {"ProjectSecurity", [](const Variant& v, T& t) { t.record.ProjectSecurity = Flag(v); }},
        {"DocumentSecurity", [](const Variant& v, T& t) { t.record.DocumentSecurity = Flag(v); }},
        {"InternalDocFormat", [](const Variant& v, T& t) { t.record.InternalDocFormat = Text(v); }},
        {"partslistsheet", [](const Variant& v, T& t) { t.record.partslistsheet = TrimmedText(v); }},
        {"distlistsheet", [](const Variant& v, T& t) { t.record.distlistsheet = TrimmedText(v); }},
        {"histlistsheet", [](const Variant& v, T& t) { t.record.histlistsheet = TrimmedText(v); }},
        {"inspsheet", [](const Variant& v, T& t) { t.record.inspsheet = TrimmedText(v); }},
        {"revnotesheet", [](const Variant& v, T& t) { t.record.revnotesheet = TrimmedText(v); }},
        {"NamedPlots", [](const Variant& v, T& t) { t.record.NamedPlots = TrimmedFlag(v); }},
        {"TransMittalDoc", [](const Variant& v, T& t) { t.record.TransMittalDoc = TrimmedText(v); }},
        {"ChangeReqDoc", [](const Variant& v, T& t) { t.record.ChangeReqDoc = TrimmedText(v); }},
        {"IssueNoteDoc", [](const Variant& v, T& t) { t.record.IssueNoteDoc = TrimmedText(v); }},
        {"RevNoteDoc", [](const Variant& v, T& t) { t.record.RevNoteDoc = TrimmedText(v); }},
        {"MultiEdit", [](const Variant& v, T& t) { t.record.MultiEdit = Flag(v); }},
        {"ViewWhileEdit", [](const Variant& v, T& t) { t.record.ViewWhileEdit = Flag(v); }},
        {"ForceRefIssue", [](const Variant& v, T& t) { t.record.ForceRefIssue = Flag(v); }},
        {"PrinterFont", [](const Variant& v, T& t) { t.record.PrinterFont = TrimmedText(v); }},
        {"PrinterFontSize", [](const Variant& v, T& t) { t.record.PrinterFontSize = Text(v); }},
    };
    return steps;
}

// Sets the extension and the print file path together from the exact text of InternalDocFormat.
// With "HTML" and a localPath of "C:\CV", DocExtension becomes ".HTM" and TempPrintFile
// "C:\CV\TEMP\TEMPPRINT.HTM". "HTML " with a trailing space matches nothing, and that column is
// read without trimming.
void DeriveDocumentFormat(ServerSettingsTarget& target) {
    const std::string& format = target.record.InternalDocFormat;
    std::string extension;
    if (format == "HTML" || format == "HTM")
        extension = "HTM";
    else if (format == "RTF" || format == "PDF")
        extension = format;
    else
        return;  // any other value, lower case included, leaves both as they were
    target.record.DocExtension = "." + extension;
    target.copies.TempPrintFile = std::string(TrimSpaces(target.localPath)) + "\\TEMP\\TEMPPRINT." + extension;
}

}  // namespace

void ReportServerSettingsError(Ui& ui, const ComError& error) {
    ui.MsgBox("Error Loading Server Settings \r\n" + error.Description() + "\r\n" + std::to_string(error.Number()),
              MsgButtons::OkOnly, MsgIcon::Exclamation, kProgramTitle);
    // Comes after the box so that the user sees the reason before the program ends.
    if (error.Number() == err::kJetInputTableNotFound) ui.EndProgram(3);
}

void ReadServerSettingsRow(Ui& ui, ado::Fields& fields, ServerSettingsTarget& target) {
    for (const Step& step : Steps()) {
        try {
            // The conversion runs before the assignment inside the step, so a step that throws
            // leaves its field untouched. A column with two steps can show the error box twice,
            // once for each.
            step.apply(fields.Item(step.column).Value(), target);
        } catch (const ComError& error) {
            if (error.Number() == err::kItemNotFound) continue;  // an older table: load what it has
            ReportServerSettingsError(ui, error);
        }
    }
    // Runs after the steps because it needs InternalDocFormat; if that column was missing or
    // failed, the value held from before is used.
    DeriveDocumentFormat(target);
}

void ReadServerSettingsTable(Ui& ui, ado::Connection& connection, const std::string& sqlTableName,
                             std::string_view mode, ServerSettingsTarget& target) {
    // Declared outside the try so that the second block can still close it after a failure while
    // reading.
    ado::Recordset rows;
    try {
        rows.Open("SELECT * From " + connection.QuoteIdentifier(sqlTableName), connection, ado::CursorType::ForwardOnly,
                  ado::LockType::ReadOnly);
        while (!rows.Eof()) {
            // Tested per row, so another mode still runs the query and walks the rows but stores
            // nothing. With two rows the second overwrites the first, and an empty table leaves
            // the settings as they were.
            if (mode == "SET") ReadServerSettingsRow(ui, rows.Fields(), target);
            rows.MoveNext();
        }
    } catch (const ComError& error) {
        ReportServerSettingsError(ui, error);
    }
    // Closing has its own try, so it is attempted after a failed read too and its own failure is
    // reported separately.
    try {
        if (rows.State() == ado::kStateOpen) rows.Close();  // a table that never opened was boxed already
    } catch (const ComError& error) {
        ReportServerSettingsError(ui, error);
    }
}

}  // namespace cv

namespace cv {

void LoadServerSettings(Program& program, std::string_view mode) {
    std::string tableName = "SERVERSETTINGS";
    const OpenedTable opened = OpenDBTable(program.data, tableName, "TALDB");
    // The record and the copies are held by reference, so the steps write straight into the
    // program's state.
    ServerSettingsTarget target{program.server, program.serverCopies, program.config.LocalPath};
    try {
        ReadServerSettingsTable(program.ui, opened.Connection(), tableName, mode, target);
    } catch (const ComError& error) {
        ReportServerSettingsError(program.ui, error);  // no connection to read from
    }
    // Closes the database just when previousState is 0, so a connection that was already open
    // stays open for its other users. This line is reached after a reported read error as well.
    if (opened.previousState == 0) CloseDBTable(program.data, "TALDB");

    // Starts at 0, which counts as absent. The flag is assigned whatever the mode, so a later load
    // sets it back to false once the marker file is gone.
    int16_t present = 0;
    IsFilePresent(program.config.CentralPath + "\\CVUSER4WORKFLOW.DAT", present, program.drives);
    program.server.WorkflowUserFile = present != 0;
}

}  // namespace cv
