#pragma once

#include "platform/ado/engine/SchemaCatalog.h"

namespace cv::ado::odbc {

class OdbcSession;

// The catalogue of an ODBC source: tables from SQLTables, columns from SQLColumns, and changes as
// DDL in SQL Server's words. The session owns it, so it refers to the session plainly.
class OdbcCatalog : public engine::SchemaCatalog {
public:
    explicit OdbcCatalog(OdbcSession& session) : session_(session) {}

    std::vector<TableInfo> Tables() override;
    std::vector<ColumnInfo> Columns(const std::string& table) override;
    void AppendTable(const std::string& name, const std::vector<ColumnInfo>& columns) override;
    void DeleteTable(const std::string& name) override;
    void AppendColumn(const std::string& table, const ColumnInfo& column) override;
    void DeleteColumn(const std::string& table, const std::string& column) override;
    void RenameColumn(const std::string& table, const std::string& from, const std::string& to) override;
    void SetColumnProperty(const std::string& table, const std::string& column, const std::string& property,
                           const Variant& value) override;

private:
    OdbcSession& session_;
};

// The statement texts the catalogue runs, written with the session's identifier quoting.
std::string CreateTableSql(const OdbcSession& session, const std::string& name, const std::vector<ColumnInfo>& columns);
std::string ColumnDefinitionSql(const OdbcSession& session, const ColumnInfo& column);

}  // namespace cv::ado::odbc
