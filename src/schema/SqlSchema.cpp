#include "schema/SqlSchema.h"

#include <vector>

#include "dbaccess/SqlTableName.h"
#include "platform/TextCase.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Ui.h"
#include "schema/ColumnTypeMap.h"
#include "schema/TableColumns.h"

namespace cv {

namespace {

// Opens the source database of a grid key the way the schema builder reaches it and returns its
// connection; nullptr for a key with no source database (KELMSDB and any key not in the grid).
ado::Connection* PrepareSource(SourceConnections& sources, const std::string& key) {
    if (key == "TALDB" || key == "MAINDB") return &sources.Connection("MAIN");
    if (key == "NIMBODB") {
        sources.InitNimbo();
        return &sources.Connection("NIMBO");
    }
    struct Opened {
        const char* key;
        const char* tag;
    };
    static constexpr Opened kOpened[] = {{"ARCHDB", "ARCH"}, {"SCANDB", "SCAN"}, {"LOGDB", "LOG"}, {"PARTSDB", "PARTS"}};
    for (const Opened& entry : kOpened) {
        if (key == entry.key) {
            sources.Open(entry.tag);
            return &sources.Connection(entry.tag);
        }
    }
    return nullptr;
}

// The source columns in catalogue order with the per-table overrides applied.
std::vector<CreateColumn> ReadCreateColumns(ado::Table& table, std::string_view sqlTable) {
    std::vector<CreateColumn> columns;
    for (const ColumnDescription& source : GetTableColumns(table)) {
        CreateColumn column{source.Name, source.TypeCode, source.Size, source.AllowZeroLength, source.Autoincrement};
        columns.push_back(ApplyColumnOverrides(sqlTable, std::move(column)));
    }
    return columns;
}

}  // namespace

bool DoesTableExist1(std::string_view name, ado::Tables& tables) {
    const std::string wanted = UpperCase(name);
    for (ado::Table& table : tables) {
        if (UpperCase(table.Name()) == wanted) return true;
    }
    return false;
}

void VerifySQLDatabase(RunContext& run, std::string_view keyText, ado::Catalog& buildCatalog,
                       ado::Connection& buildConnection) {
    const std::string key = UpperCase(keyText);
    HistorySink& history = run.window.History();

    ado::Connection* source = PrepareSource(run.sources, key);
    if (source == nullptr) {
        // No source database to read: nothing is created, and the build goes on with its next row.
        history.AddRow(std::string(keyText), "n/a", "No source database", "Nothing created");
        return;
    }

    ado::Catalog sourceCatalog;
    sourceCatalog.SetActiveConnection(*source);
    const auto quote = [&buildConnection](std::string_view name) { return buildConnection.QuoteIdentifier(name); };

    for (ado::Table& table : sourceCatalog.Tables()) {
        const std::string upperName = UpperCase(table.Name());
        if (upperName.empty() || upperName.find("MSYS") != std::string::npos) continue;
        const std::string sqlName = SqlTableName(keyText, upperName, true, run.providerKind);

        history.AddRow(std::string(keyText), upperName, "Table Creation in progress", "");

        // The SQL Server side may have changed since the catalogue was read (tables created by
        // this build), so the list is read afresh for every check.
        buildCatalog.Tables().Refresh();
        if (DoesTableExist1(sqlName, buildCatalog.Tables())) {
            buildConnection.Execute("DROP TABLE " + quote(sqlName));
            run.ui.DoEvents();
        }

        const std::vector<CreateColumn> columns = ReadCreateColumns(table, sqlName);
        buildConnection.Execute(CreateTableSql(sqlName, columns, run.ui, quote));
        run.ui.DoEvents();
        history.SetNewestComment("Table Created");
    }
    sourceCatalog.Release();
}

}  // namespace cv
