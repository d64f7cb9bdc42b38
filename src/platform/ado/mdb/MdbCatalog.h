#pragma once

#include "platform/ado/engine/SchemaCatalog.h"
#include "platform/ado/mdb/MdbFile.h"

namespace cv::ado::mdb {

// The catalogue of a genuine Jet/ACE file: read from libmdb, every change refused as read-only.
class MdbCatalog : public engine::SchemaCatalog {
public:
    explicit MdbCatalog(const MdbFile& file) : file_(file) {}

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
    [[noreturn]] void Refuse() const;

    const MdbFile& file_;
};

}  // namespace cv::ado::mdb
