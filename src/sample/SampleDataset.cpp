#include "sample/SampleDataset.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"
#include "platform/os/TextFile.h"
#include "sample/SampleTables.h"

#include <filesystem>

namespace cv::sample {

namespace {

namespace fs = std::filesystem;

// Rows are committed in batches, so a million-row table neither syncs the disk per row nor grows
// one huge journal.
constexpr int64_t kRowsPerTransaction = 50000;

void AllowZeroLength(ado::Connection& connection, const SampleTable& table) {
    ado::Catalog catalog;
    catalog.SetActiveConnection(connection);
    ado::Table& t = catalog.Tables().Item(table.name);
    for (const SampleColumn& column : table.columns)
        if (column.zeroLength) t.Columns().Item(column.name).PropertyItem(ado::kPropAllowZeroLength).SetValue(true);
    catalog.Release();
}

void FillTable(ado::Connection& connection, const SampleTable& table) {
    if (table.rows == 0 && table.fixedRows.empty()) return;
    ado::Recordset rows;
    rows.Open("SELECT * FROM [" + table.name + "]", connection, ado::CursorType::Keyset, ado::LockType::Optimistic);
    const int64_t count = table.fixedRows.empty() ? table.rows : static_cast<int64_t>(table.fixedRows.size());
    for (int64_t r = 0; r < count; ++r) {
        rows.AddNew();
        for (size_t c = 0; c < table.columns.size(); ++c) {
            const SampleColumn& column = table.columns[c];
            const Variant value = table.fixedRows.empty() ? SampleValue(table, column, r) : table.fixedRows[r][c];
            if (!value.IsEmpty()) rows.Fields().Item(column.name).SetValue(value);
        }
        rows.Update();
        if ((r + 1) % kRowsPerTransaction == 0 && r + 1 < count) {
            connection.Execute("COMMIT");
            connection.Execute("BEGIN TRANSACTION");
        }
    }
    rows.Close();
}

void WriteDatabase(const DriveMap& drives, const std::string& folder, const SampleDatabase& database,
                   const Secret& password) {
    const std::string path = folder + "\\" + database.fileName;
    const std::string host = drives.ToHost(path);
    fs::create_directories(fs::path(host).parent_path());
    ado::sqlite::CreateJetStyleFile(host);
    ado::Connection connection(drives);
    connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
    connection.Open(path, "Admin", "");
    // A new file that is thrown away when writing fails needs no syncing to survive a crash, and a
    // large page cache keeps a big transaction from spilling (and syncing) half-way. The Jet-style
    // engine passes these engine settings through.
    connection.Execute("PRAGMA synchronous=OFF");
    connection.Execute("PRAGMA cache_size=-65536");
    // One transaction for the whole file (committed in batches while rows are added): a file is
    // written in one go instead of syncing the disk after every table and property.
    connection.Execute("BEGIN TRANSACTION");
    for (const SampleTable& table : database.tables) {
        connection.Execute(CreateTableSql(table));
        AllowZeroLength(connection, table);
        FillTable(connection, table);
    }
    if (database.protectedByPassword) {
        // The password goes into the statement only here, on a connection that logs nothing.
        std::string quoted;
        for (char c : password.Reveal()) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        connection.Execute("ALTER DATABASE PASSWORD '" + quoted + "' NULL");
    }
    connection.Execute("COMMIT");
    connection.Close();
}

void WriteText(const DriveMap& drives, const CodePage& codePage, const std::string& path,
               const std::vector<std::string>& lines) {
    const std::string host = drives.ToHost(path);
    fs::create_directories(fs::path(host).parent_path());
    WriteTextLines(host, lines, codePage);
}

}  // namespace

void WriteSampleDataset(const std::string& hostFolder, int64_t rows, const Secret& dataSetPassword,
                        const std::function<void(const std::string&)>& progress) {
    if (rows < 0) throw ComError(err::kInvalidCall, "The number of rows cannot be negative");
    fs::create_directories(hostFolder);
    DriveMap drives(hostFolder + "/.drives", hostFolder + "/.unc");
    drives.MapDrive('C', fs::absolute(hostFolder).string());
    const CodePage codePage;

    WriteText(drives, codePage, "C:\\MANPATW.CFG",
              {SampleLayout::kLocal, SampleLayout::kCentral, SampleLayout::kData, "", SampleLayout::kTemp, "D:",
               "ADO-ACCESS"});
    WriteText(drives, codePage, std::string(SampleLayout::kLocal) + "\\Provider.Cfg",
              {"Microsoft.Jet.OLEDB.4.0", "%", "#", "DD/MM/YYYY"});
    WriteText(drives, codePage, std::string(SampleLayout::kLocal) + "\\SCREEN.DAT",
              {"0,15000,0,11500,0,0,0,0,0"});
    WriteText(drives, codePage, std::string(SampleLayout::kCentral) + "\\TREEDIR.DAT", {"C:"});
    WriteText(drives, codePage, std::string(SampleLayout::kCentral) + "\\CVUSER4WORKFLOW.DAT", {""});
    fs::create_directories(drives.ToHost(SampleLayout::kTemp));

    const SampleDatabase desktop = DesktopDatabase();
    if (progress) progress(desktop.fileName);
    WriteDatabase(drives, SampleLayout::kLocal, desktop, dataSetPassword);
    for (const SampleDatabase& database : DataSetDatabases(rows)) {
        if (progress) progress(database.fileName);
        WriteDatabase(drives, SampleLayout::kData, database, dataSetPassword);
    }
}

}  // namespace cv::sample
