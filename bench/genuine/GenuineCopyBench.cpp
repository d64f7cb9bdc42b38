// Copies one table of a genuine Access file into a fresh embedded target, as a build does: the
// table created from the mapped column types, then every row through the copy. scripts/bench-mdb.sh
// times this program against mdb-export piped into sqlite3 on the same table.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Table.h"
#include "platform/ui/ScriptedUi.h"
#include "schema/ColumnTypeMap.h"
#include "schema/TableColumns.h"
#include "transfer/CopyTableContents.h"

int main(int argc, char** argv) {
    std::string source, table, target;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--source")) source = argv[i + 1];
        else if (!std::strcmp(argv[i], "--table")) table = argv[i + 1];
        else if (!std::strcmp(argv[i], "--target")) target = argv[i + 1];
    }
    if (source.empty() || table.empty() || target.empty()) {
        std::fprintf(stderr, "usage: cvbench-mdb --source FILE.mdb --table NAME --target NEW.db\n");
        return 2;
    }
    try {
        cv::ScriptedUi ui;  // refusals are counted, their boxes answered OK
        cv::ado::Connection from;
        from.SetProvider("Microsoft.Jet.OLEDB.4.0");
        from.Open("Data Source=" + source, "Admin", "");
        cv::ado::Connection to;
        to.Open("Provider=SQLite;Data Source=" + target);

        cv::ado::Catalog catalog;
        catalog.SetActiveConnection(from);
        std::vector<cv::CreateColumn> columns;
        for (const cv::ColumnDescription& column : cv::GetTableColumns(catalog.Tables().Item(table)))
            columns.push_back({column.Name, column.TypeCode, column.Size, column.AllowZeroLength, column.Autoincrement});
        to.Execute(cv::CreateTableSql(table, columns, ui,
                                      [&](std::string_view name) { return to.QuoteIdentifier(name); }));

        const cv::CopyCounts counts = cv::CopyTableContents(ui, from, to, table, table);
        std::printf("%d of %d rows copied\n", counts.copied, counts.total);
        return counts.copied == counts.total ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cvbench-mdb: %s\n", error.what());
        return 1;
    }
}
