#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ado/engine/SchemaCatalog.h"
#include "platform/ado/sqlite/SqliteDdl.h"
#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::sqlite {

// The catalogue of a SQLite file: SQLite's own schema plus our kept column metadata. Every change
// runs in a savepoint so the table, its metadata and its rule triggers change together.
class SqliteCatalog : public engine::SchemaCatalog {
public:
    // log hears the table statements run for the catalogue methods (not for DDL given to Execute,
    // whose own text is logged where it is run).
    // beforeChange runs before every change, so that the session hands back what it keeps in
    // memory about the tables (identity counters) and switches its triggers on.
    SqliteCatalog(sqlite3* db, Dialect dialect, std::function<void(const std::string&)> log = {},
                  std::function<void()> beforeChange = {})
        : db_(db), dialect_(dialect), log_(std::move(log)), beforeChange_(std::move(beforeChange)) {}

    std::vector<TableInfo> Tables() override;
    std::vector<ColumnInfo> Columns(const std::string& table) override;
    void AppendTable(const std::string& name, const std::vector<ColumnInfo>& columns) override;
    void DeleteTable(const std::string& name) override;
    void AppendColumn(const std::string& table, const ColumnInfo& column) override;
    void DeleteColumn(const std::string& table, const std::string& column) override;
    void RenameColumn(const std::string& table, const std::string& from, const std::string& to) override;
    void SetColumnProperty(const std::string& table, const std::string& column, const std::string& property,
                           const Variant& value) override;

    // The DDL statements of the dialects end here.
    void Run(const DdlStatement& ddl);

private:
    void CreateTable(const std::string& name, const std::vector<DdlColumn>& columns,
                     const std::vector<std::string>& constraints);
    void AddColumns(const std::string& table, const std::vector<DdlColumn>& columns);
    void DropTable(const std::string& name, bool ifExists);
    std::string RequireTable(const std::string& name);
    // Runs a statement that changes a table, logging it when a catalogue method asked for it.
    void RunTableStatement(const std::string& sql);

    sqlite3* db_;
    Dialect dialect_;
    void BeforeChange() {
        if (beforeChange_) beforeChange_();
    }

    std::function<void(const std::string&)> log_;
    std::function<void()> beforeChange_;
    bool logging_ = false;  // inside a catalogue method
};

// A column of the catalogue's ColumnInfo as DDL (normalised: type traits, Jet defaults).
DdlColumn ToDdlColumn(ColumnInfo column, Dialect dialect);

}  // namespace cv::ado::sqlite
