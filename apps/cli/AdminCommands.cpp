/*
 * Adds the exec, describe and set-property subcommands, each of which opens its own connection,
 * works through the data layer and prints any result as TSV on standard output. The parser fills
 * one shared options object, and the chosen subcommand's callback hands it with the drive map to
 * its run function. Each run function turns a ComError into an error line and status 1, and other
 * exceptions pass through to the caller. The connection has to be open before the catalog is
 * attached to it or a statement runs.
 */
#include "AdminCommands.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComError.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/os/DriveMap.h"
#include "platform/variant/Conversions.h"

#include "ProgressLine.h"
#include "TsvCell.h"

namespace cv::cli {

namespace {

// Prints the field names first, so a result without rows still gives a header line. The fields
// reference is taken once and read again after each MoveNext, which relies on it showing the
// current row. The tab goes before every cell but the first: names a and b give "a", tab, "b".
void PrintRows(ado::Recordset& rs) {
    auto& fields = rs.Fields();
    std::string line;
    for (size_t i = 0; i < fields.Count(); ++i) line += (i ? "\t" : "") + TsvCell(fields[i].Name());
    std::cout << line << '\n';
    while (!rs.Eof()) {
        line.clear();
        for (size_t i = 0; i < fields.Count(); ++i) line += (i ? "\t" : "") + TsvValue(fields[i].Value());
        std::cout << line << '\n';
        rs.MoveNext();
    }
}

// Errors go to standard error so that TSV redirected from standard output holds only data. The
// returned 1 becomes the command's exit status.
int Report(const ComError& error) {
    std::cerr << error.Number() << '\t' << error.Description() << '\n';
    return 1;
}

// One object serves all three subcommands, and each reads only the fields it registers as options,
// plus connection, which they share.
struct Options {
    std::string connection;
    std::vector<std::string> sql;
    bool newDatabase = false;
    bool allColumns = false;
    std::string table, column, property, value;
};

void OpenConnection(ado::Connection& connection, const std::string& text) {
    connection.Open(text);
}

int RunExec(const Options& o, const DriveMap& drives) {
    try {
        if (o.newDatabase) {
            // The file has to exist before the connection below opens it. The data source is taken
            // out of the connection string and mapped to a host path first, because it may name a
            // Windows drive.
            ado::sqlite::CreateJetStyleFile(drives.ToHost(ado::DataSourceOf(o.connection)));
        }
        ado::Connection connection(drives);
        OpenConnection(connection, o.connection);
        // Statements run in the order given on one connection. The first that raises ComError
        // leaves the loop, so the ones after it don't run and the status is 1, though rows already
        // printed stay printed.
        for (const auto& statement : o.sql) {
            int32_t affected = -1;
            ado::Recordset rs = connection.Execute(statement, &affected);
            // Only an open recordset has fields and rows to print; a statement that leaves it
            // closed prints nothing.
            if (rs.State() == ado::kStateOpen) PrintRows(rs);
        }
        return 0;
    } catch (const ComError& error) {
        return Report(error);
    }
}

// A table or column name as one TSV cell that a terminal prints as it is: the TSV escapes first (so a
// backslash stays unambiguous), then any other control character (an escape sequence) as \xHH. A
// name read from a database can neither break the listing's lines nor drive the terminal.
std::string NameCell(const std::string& name) { return PrintableText(TsvCell(name)); }

// The seven titles have to stay in the order in which PrintColumns writes its cells.
const char* const kColumnsHeader = "table\tcolumn\ttype\tsize\tallow_zero_length\tautoincrement\tnullable\n";

// One TSV row per column: the ADO type number, the defined size and the three flags the schema
// builder reads (False where the provider does not carry the property).
void PrintColumns(ado::Table& table) {
    // Searches the column's properties by name instead of asking for one directly, so a property
    // that isn't there falls through to the False text and the row keeps its seven cells.
    auto flag = [](ado::Column& column, const char* name) {
        for (auto& property : column.Properties())
            if (property.Name() == name) return std::string(BoolToText(property.Value().CBool()));
        return std::string(BoolToText(false));
    };
    for (auto& column : table.Columns())
        std::cout << NameCell(table.Name()) << '\t' << NameCell(column.Name()) << '\t' << column.Type() << '\t'
                  << column.DefinedSize() << '\t' << flag(column, ado::kPropAllowZeroLength) << '\t'
                  << flag(column, ado::kPropAutoincrement) << '\t' << flag(column, ado::kPropNullable) << '\n';
}

int RunDescribe(const Options& o, const DriveMap& drives) {
    try {
        ado::Connection connection(drives);
        OpenConnection(connection, o.connection);
        ado::Catalog catalog;
        catalog.SetActiveConnection(connection);
        // A named table takes precedence: with both TABLE and --columns given, only that table's
        // columns are listed.
        if (!o.table.empty()) {
            std::cout << kColumnsHeader;
            PrintColumns(catalog.Tables().Item(o.table));
        } else if (o.allColumns) {
            std::cout << kColumnsHeader;
            for (auto& table : catalog.Tables()) PrintColumns(table);
        } else {
            std::cout << "table\ttype\n";
            for (auto& table : catalog.Tables()) std::cout << NameCell(table.Name()) << '\t' << table.Type() << '\n';
        }
        return 0;
    } catch (const ComError& error) {
        return Report(error);
    }
}

int RunSetProperty(const Options& o, const DriveMap& drives) {
    try {
        ado::Connection connection(drives);
        OpenConnection(connection, o.connection);
        ado::Catalog catalog;
        catalog.SetActiveConnection(connection);
        auto& column = catalog.Tables().Item(o.table).Columns().Item(o.column);
        // The value is handed over as text whatever the property's own type, so any conversion
        // happens behind SetValue. A ComError from it or from the lookups of table and column ends
        // in status 1.
        column.PropertyItem(o.property).SetValue(Variant(o.value));
        return 0;
    } catch (const ComError& error) {
        return Report(error);
    }
}

}  // namespace

void AddAdminCommands(CLI::App& app, int& exitCode) {
    // The callbacks run after this function has returned, so they hold the options and drive map
    // by shared pointer. exitCode is held by reference and has to outlive the parse.
    auto options = std::make_shared<Options>();
    // The drive map is read from the environment here, when the commands are registered, so later
    // changes to the environment don't reach them.
    auto drives = std::make_shared<DriveMap>(DriveMap::FromEnvironment());

    auto* exec = app.add_subcommand("exec", "Run SQL statements on a database and print any rows as TSV");
    exec->add_flag("--new-database", options->newDatabase, "Create an empty Jet-style file first");
    exec->add_option("CONNECTION", options->connection, "Provider=...;Data Source=PATH")->required();
    exec->add_option("SQL", options->sql, "Statements, run in order")->required();
    exec->callback([&exitCode, options, drives] { exitCode = RunExec(*options, *drives); });

    auto* describe = app.add_subcommand("describe", "List the tables, or the columns of one table (or of every table with --columns), as TSV");
    describe->add_option("CONNECTION", options->connection)->required();
    describe->add_option("TABLE", options->table);
    describe->add_flag("--columns", options->allColumns, "List the columns of every table");
    describe->callback([&exitCode, options, drives] { exitCode = RunDescribe(*options, *drives); });

    auto* setProperty = app.add_subcommand("set-property", "Set a provider property of a column");
    setProperty->add_option("CONNECTION", options->connection)->required();
    setProperty->add_option("TABLE", options->table)->required();
    setProperty->add_option("COLUMN", options->column)->required();
    setProperty->add_option("NAME", options->property)->required();
    setProperty->add_option("VALUE", options->value)->required();
    setProperty->callback([&exitCode, options, drives] { exitCode = RunSetProperty(*options, *drives); });
}

}  // namespace cv::cli
