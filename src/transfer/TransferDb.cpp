#include "transfer/TransferDb.h"

#include <string>

#include "dbaccess/SqlTableName.h"
#include "platform/ComError.h"
#include "platform/TextCase.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Ui.h"
#include "transfer/CopyTableContents.h"

namespace cv {

namespace {

// Which registry entry a key or tag copies from.
struct SourceEntry {
    std::string_view key;
    std::string_view tag;
};

constexpr SourceEntry kSources[] = {
    {"MAIN", "MAIN"},   {"TALDB", "MAIN"},     {"MAINDB", "MAIN"}, {"ARCH", "ARCH"},   {"ARCHDB", "ARCH"},
    {"SCAN", "SCAN"},   {"SCANDB", "SCAN"},    {"LOG", "LOG"},     {"LOGDB", "LOG"},   {"PARTS", "PARTS"},
    {"PARTSDB", "PARTS"}, {"NIMBO", "NIMBO"}, {"NIMBODB", "NIMBO"},
};

const SourceEntry* FindSource(std::string_view upperKey) {
    for (const SourceEntry& entry : kSources) {
        if (entry.key == upperKey) return &entry;
    }
    return nullptr;
}

bool IsSystemTable(const std::string& type) {
    return type == "SYSTEM TABLE" || type == "ACCESS TABLE" || type == "SYSTEM VIEW";
}

std::string CopyComment(const CopyCounts& counts) {
    return "Copy Complete " + std::to_string(counts.copied) + "  of " + std::to_string(counts.total);
}

}  // namespace

bool DoesSQLTableExist(ado::Connection& connection, std::string_view tableName) {
    ado::Catalog catalog;
    catalog.SetActiveConnection(connection);
    for (ado::Table& table : catalog.Tables()) {
        if (EqualsNoCase(table.Name(), tableName)) return true;
    }
    return false;
}

void TransferDb(RunContext& run, std::string_view keyText) {
    const std::string key(keyText);
    HistorySink& history = run.window.History();
    std::string currentTable;  // the table the walk has reached; empty before the first one
    try {
        ado::Connection& sql = run.window.NewSqlConnection();
        run.ui.SetBusy(true);
        const SqlLogin login = run.window.Login();
        sql.Open(run.window.LoginScript(), login.user, login.password);
        history.AddRow(key, "n/a", "About to open input Database", "");

        const SourceEntry* source = FindSource(UpperCase(key));
        if (source == nullptr) {
            // No source database (KELMS and any unknown key): a run that copies nothing.
            history.AddRow(key, "n/a", "No source database", "Nothing copied");
            run.ui.SetBusy(false);
            return;
        }
        if (source->tag == "SCAN") run.sources.RenewScanConnection();
        run.sources.Open(source->tag);
        history.AddRow(key, "n/a", "About to set active connection", "");

        ado::Connection& sourceConnection = run.sources.Connection(source->tag);
        ado::Catalog catalog;
        catalog.SetActiveConnection(sourceConnection);
        for (ado::Table& table : catalog.Tables()) {
            currentTable = table.Name();
            if (IsSystemTable(table.Type())) continue;
            const std::string sqlName = SqlTableName(key, table.Name(), true, run.providerKind);
            if (!DoesSQLTableExist(sql, sqlName)) continue;

            history.AddRow(key, table.Name(), "Starting Transfer", "");
            if (run.window.ClearDestinationTable()) sql.Execute("DELETE FROM " + sql.QuoteIdentifier(sqlName));
            const CopyCounts counts =
                CopyTableContents(run.ui, sourceConnection, sql, table.Name(), sqlName, run.progress);
            history.SetNewestComment(CopyComment(counts));
            if (counts.copied != counts.total) history.ColourNewestRed();
            history.SizeColumns();
            run.ui.DoEvents();
        }
        run.sources.Close(source->tag);
        catalog.Release();
        run.ui.SetBusy(false);
    } catch (const ComError& error) {
        run.ui.MsgBox("TransferDb:" + error.Description() + "\r\nTransfer Aborted", MsgButtons::OkOnly,
                      MsgIcon::Exclamation, "CV SQL Builder Error");
        history.AddRow(key, currentTable, "TransferDb:" + error.Description(), "");
        run.ui.SetBusy(false);
    }
}

}  // namespace cv
