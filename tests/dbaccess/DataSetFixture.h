#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbaccess/ConnectionRegistry.h"
#include "dbaccess/DataAccessContext.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"
#include "platform/ui/ScriptedUi.h"

namespace cv::test {

// A data set in a temporary folder: drive C: is the folder, the data databases are Jet-style files
// under C:\data, the desktop database under C:\local, the error log under C:\central. The registry
// is set up as start-up leaves it in provider kind ADOACCESS (MAIN and DESKTOP open, the others
// created and closed) or, after UseServerMode, in server mode with a data-set server connection on
// the embedded SQL Server stand-in.
class DataSetFixture : public ::testing::Test {
protected:
    DataSetFixture() {
        for (const char* folder : {"c/data", "c/local", "c/central"}) std::filesystem::create_directories(root_ / folder);
        drives_.MapDrive('C', (root_ / "c").string());
        config_.LocalPath = "C:\\local";
        config_.CentralPath = "C:\\central";
        config_.DataPath = "C:\\data";
        config_.ProviderKind = "ADOACCESS";
        context_.dataSetPassword = "test-password";
    }

    ~DataSetFixture() override {
        // Connections first: they hold the files open.
        registry_.reset();
        std::filesystem::remove_all(root_);
    }

    // Creates the Jet-style databases and the registry entries for them, as start-up does.
    void SetUpJetDataSet() {
        const struct {
            RegistryEntry entry;
            const char* path;
        } files[] = {
            {RegistryEntry::Main, "C:\\data\\TALDB.MDB"},      {RegistryEntry::Arch, "C:\\data\\ARCHDB.MDB"},
            {RegistryEntry::Scan, "C:\\data\\SCANDB.MDB"},     {RegistryEntry::Log, "C:\\data\\TALLOG.MDB"},
            {RegistryEntry::Parts, "C:\\data\\TALPART.MDB"},   {RegistryEntry::Desktop, "C:\\local\\DESKTOP2000.MDB"},
        };
        for (const auto& file : files) {
            CreateJetFile(file.path);
            ado::Connection& connection = registry_->CreateConnection(file.entry);
            connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
            registry_->SetDatabasePath(file.entry, file.path);
        }
        registry_->Connection(RegistryEntry::Main).Open(registry_->DatabasePath(RegistryEntry::Main), "Admin", "");
        registry_->Connection(RegistryEntry::Desktop).Open(registry_->DatabasePath(RegistryEntry::Desktop), "Admin", "");
    }

    // Server mode: the data set's tables live in one SQL Server database (here the embedded
    // stand-in), reached through the data-set server connection, which start-up opens.
    void UseServerMode() {
        config_.ProviderKind = "ADOSQL";
        ado::Connection& server = registry_->CreateServerConnection();
        server.SetProvider("SQLite");
        server.SetConnectionString("Data Source=" + Host("C:\\data\\server.db"));
        server.Open();
    }

    // Every test needs several empty Jet-style files; one is made per suite and copied.
    static void SetUpTestSuite() {
        templateFolder_ = new std::filesystem::path(MakeTempFolder());
        ado::sqlite::CreateJetStyleFile((*templateFolder_ / "empty.mdb").string());
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*templateFolder_);
        delete templateFolder_;
        templateFolder_ = nullptr;
    }

    void CreateJetFile(const std::string& windowsPath) {
        std::filesystem::copy_file(*templateFolder_ / "empty.mdb", Host(windowsPath));
    }

    // Runs statements on a database file through a connection of its own.
    void RunOnFile(const std::string& windowsPath, std::initializer_list<std::string> statements,
                   const std::string& provider = "Microsoft.Jet.OLEDB.4.0") {
        ado::Connection connection(drives_);
        connection.SetProvider(provider);
        connection.Open(windowsPath);
        for (const std::string& sql : statements) connection.Execute(sql);
        connection.Close();
    }

    // Runs statements on the data-set server connection.
    void RunOnServer(std::initializer_list<std::string> statements) {
        for (const std::string& sql : statements) registry_->ServerConnection().Execute(sql);
    }

    // The values of one column of a query, as text.
    static std::vector<std::string> Values(ado::Connection& connection, const std::string& sql) {
        ado::Recordset records;
        records.Open(sql, connection);
        std::vector<std::string> values;
        for (; !records.Eof(); records.MoveNext())
            values.push_back(records.Fields().Item(std::size_t{0}).Value().IsNull()
                                 ? "<null>"
                                 : records.Fields().Item(std::size_t{0}).Value().CStr());
        return values;
    }

    std::string Host(const std::string& windowsPath) const { return drives_.ToHost(windowsPath); }

    // The error-log entries written so far, one per line.
    std::vector<std::string> LogLines() const {
        std::ifstream in(root_ / "c" / "central" / "ErrorLog.txt", std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    int State(RegistryEntry entry) { return registry_->Connection(entry).State(); }

    static std::filesystem::path MakeTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cvdbaccess-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        return pattern;
    }

    static inline std::filesystem::path* templateFolder_ = nullptr;
    std::filesystem::path root_ = MakeTempFolder();
    DriveMap drives_{(root_ / "drives").string(), (root_ / "unc").string()};
    CodePage codePage_;
    WorkstationConfig config_;
    ScriptedUi ui_;
    std::unique_ptr<ConnectionRegistry> registry_ = std::make_unique<ConnectionRegistry>(drives_);
    DataAccessContext context_{ui_, drives_, codePage_, config_, *registry_};
};

}  // namespace cv::test
