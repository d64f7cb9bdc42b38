#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ado/engine/SchemaCatalog.h"
#include "platform/ado/mdb/MdbFile.h"

namespace cv::ado::mdb {

// The MSysObjects Type values of the rows that are tables of some kind.
inline constexpr int kObjectLocalTable = 1;
inline constexpr int kObjectOdbcLink = 4;
inline constexpr int kObjectJetLink = 6;

// The MSysObjects Flags bits that mark a table as the engine's own (0x80000000) or as one the
// Access application keeps for itself and hides (0x2).
inline constexpr uint32_t kFlagEngineSystem = 0x80000000u;
inline constexpr uint32_t kFlagApplicationSystem = 0x2u;

// The table type as the catalogue reports it for one MSysObjects row: "TABLE", "SYSTEM TABLE",
// "ACCESS TABLE", "LINK" (a linked Jet table) or "PASS-THROUGH" (a linked ODBC table); an empty
// text for a row that is not a table (query, form, container, relationship, ...).
std::string TableTypeOf(int objectType, uint32_t flags, std::string_view name);

// The catalogue of a genuine Jet/ACE file: read from libmdb, every change refused as read-only.
class MdbCatalog : public engine::SchemaCatalog {
public:
    explicit MdbCatalog(const MdbFile& file) : file_(file) {}

    // Every table row of MSysObjects in catalogue order, typed by TableTypeOf.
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
