#pragma once

#include "support/TempFolder.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextCase.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ui/ScriptedUi.h"
#include "transfer/BuildTarget.h"

namespace cv::test {

using TempDir = cv::testsupport::TempFolder;

// Creates a Jet-style data set file and runs Jet DDL/SQL on it.
inline void MakeJetFile(const std::string& path, const std::vector<std::string>& statements) {
    ado::sqlite::CreateJetStyleFile(path);
    ado::Connection c;
    c.SetProvider("Microsoft.Jet.OLEDB.4.0");
    c.Open(path, "Admin", "");
    for (const std::string& sql : statements) c.Execute(sql);
    c.Close();
}

inline std::string TargetConnectionString(const std::string& path) { return "Provider=SQLite;Data Source=" + path; }

// Runs SQL straight on a SQLite file, below the data-access layer (triggers a test needs).
inline void RawSqlite(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

// The rows of a table counted straight through SQLite, for a target our own opening may refuse
// (a file on a full disk whose rows are still in its write-ahead log).
inline long RawCount(const std::string& path, const std::string& table) {
    sqlite3* db = nullptr;
    long count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT COUNT(*) FROM \"" + table + "\"";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

// All rows of a query as texts (Null as "<null>"), read through a fresh connection so that only
// committed rows are seen.
inline std::vector<std::vector<std::string>> ReadRows(const std::string& connectionString, const std::string& sql) {
    ado::Connection c;
    c.Open(connectionString);
    ado::Recordset rs;
    rs.Open(sql, c);
    std::vector<std::vector<std::string>> rows;
    while (!rs.Eof()) {
        std::vector<std::string> row;
        for (const ado::Field& f : rs.Fields()) row.push_back(f.Value().IsNull() ? "<null>" : f.Value().CStr());
        rows.push_back(std::move(row));
        rs.MoveNext();
    }
    return rows;
}

struct HistoryRow {
    std::string database, table, action, comment;
    bool red = false;
};

// The window as the runs see it: a connection slot, the login script and the history grid
// (newest row first).
class FakeWindow : public BuildWindow, public HistorySink {
public:
    std::string loginScript;
    SqlLogin login;
    bool clearDestination = false;
    std::vector<HistoryRow> rows;  // rows[0] is the newest
    std::unique_ptr<ado::Connection> slot;

    std::string LoginScript() const override { return loginScript; }
    SqlLogin Login() const override { return login; }
    ado::Connection& NewSqlConnection() override {
        if (slot && slot->State() == ado::kStateOpen) slot->Close();
        slot = std::make_unique<ado::Connection>();
        return *slot;
    }
    bool ClearDestinationTable() const override { return clearDestination; }
    HistorySink& History() override { return *this; }

    void AddRow(const std::string& database, const std::string& table, const std::string& action,
                const std::string& comment) override {
        rows.insert(rows.begin(), HistoryRow{database, table, action, comment});
    }
    void SetNewestComment(const std::string& comment) override { rows.at(0).comment = comment; }
    void ColourNewestRed() override { rows.at(0).red = true; }
};

// The registry's entries over Jet-style files in a folder, with the openers' and closers' rules.
class FakeSources : public SourceConnections {
public:
    std::map<std::string, std::string> paths;  // tag -> file
    std::vector<std::string> calls;            // "Open ARCH", "Close ARCH", "InitNimbo", "RenewScan"

    ado::Connection& Connection(std::string_view tag) override {
        auto& entry = entries_[UpperCase(tag)];
        if (!entry) {
            entry = std::make_unique<ado::Connection>();
            entry->SetProvider("Microsoft.Jet.OLEDB.4.0");
        }
        return *entry;
    }
    void Open(std::string_view tag) override {
        calls.push_back("Open " + std::string(tag));
        ado::Connection& c = Connection(tag);
        if (c.State() == ado::kStateClosed) c.Open(paths.at(std::string(tag)), "Admin", "");
    }
    void Close(std::string_view tag) override {
        calls.push_back("Close " + std::string(tag));
        if (tag == "MAIN") return;
        ado::Connection& c = Connection(tag);
        if (c.State() == ado::kStateOpen) c.Close();
    }
    void InitNimbo() override {
        calls.push_back("InitNimbo");
        Open("NIMBO");
    }
    void RenewScanConnection() override {
        calls.push_back("RenewScan");
        auto fresh = std::make_unique<ado::Connection>();
        fresh->SetProvider("Microsoft.Jet.OLEDB.4.0");
        fresh->SetCursorLocation(ado::kUseClient);
        entries_["SCAN"] = std::move(fresh);
    }

private:
    std::map<std::string, std::unique_ptr<ado::Connection>> entries_;
};

}  // namespace cv::test
