#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "builder/ProgramWindow.h"
#include "environment/Program.h"
#include "environment/StartEnvironment.h"
#include "platform/os/OsTestSupport.h"
#include "platform/ui/ScriptedUi.h"
#include "sample/SampleDataset.h"

namespace cv::test {

// Reads a SQLite file (the embedded target or a Jet-style source) directly, beside the program.
class SqliteReader {
public:
    explicit SqliteReader(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
    }
    ~SqliteReader() { sqlite3_close(db_); }
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

    // The first column of every row, as text ("<null>" for Null).
    std::vector<std::string> Column(const std::string& sql) const {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        std::vector<std::string> values;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(stmt, 0);
            values.emplace_back(text ? reinterpret_cast<const char*>(text) : "<null>");
        }
        sqlite3_finalize(stmt);
        return values;
    }
    long Count(const std::string& table) const { return std::stol(Column("SELECT COUNT(*) FROM \"" + table + "\"")[0]); }
    bool HasTable(const std::string& table) const {
        return !Column("SELECT name FROM sqlite_master WHERE type='table' AND name='" + table + "'").empty();
    }

private:
    sqlite3* db_ = nullptr;
};

// A started program on a fresh sample installation (drive C: in a temporary folder) and the
// window model over it, with the login script pointing at an embedded target file.
struct SampleBuild {
    TempFolder temp;
    ScriptedUi ui;
    std::unique_ptr<Program> program;
    std::unique_ptr<builder::ProgramWindow> model;

    // beforeStart, when given, can change the installation's data folder before the program starts.
    explicit SampleBuild(int64_t rows = 5, const std::function<void(const std::filesystem::path&)>& beforeStart = {}) {
        ::unsetenv("MANDISK");
        ::unsetenv("MANNUM");
        sample::WriteSampleDataset(temp / "c", rows, Secret(UserSettings::kFactoryDataSetPassword));
        if (beforeStart) beforeStart(temp / "c/Corvana/Central/data");
        DriveMap drives(temp / "drives", temp / "unc");
        drives.MapDrive('C', temp / "c");
        program = std::make_unique<Program>(ui, std::move(drives), CodePage(), UserSettings{});
        StartEnvironment(*program);
        model = std::make_unique<builder::ProgramWindow>(*program);
        Window().SetLoginScriptBox("Provider=SQLite;Data Source=" + Target() + "\r\n");
    }

    builder::BuilderWindow& Window() { return model->Window(); }
    std::string Target() const { return temp / "target.db"; }
    std::string DataFile(const std::string& name) const { return temp / ("c/Corvana/Central/data/" + name); }

    // The texts of the boxes shown since the last call.
    std::vector<std::string> NewBoxes() {
        std::vector<std::string> texts;
        for (size_t i = seen_; i < ui.Boxes().size(); ++i) texts.push_back(ui.Boxes()[i].text);
        seen_ = ui.Boxes().size();
        return texts;
    }

private:
    size_t seen_ = 0;
};

}  // namespace cv::test
