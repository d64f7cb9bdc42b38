#include "platform/ado/mdb/MdbCatalog.h"

#include "platform/ado/mdb/MdbErrors.h"

namespace cv::ado::mdb {

std::vector<TableInfo> MdbCatalog::Tables() { return file_.Tables(); }

std::vector<ColumnInfo> MdbCatalog::Columns(const std::string& table) {
    TableDefHandle definition = file_.ReadTable(table);
    return file_.Columns(*definition);
}

void MdbCatalog::Refuse() const { ThrowMdb(MdbFailure::ReadOnly, file_.Shown()); }

void MdbCatalog::AppendTable(const std::string&, const std::vector<ColumnInfo>&) { Refuse(); }
void MdbCatalog::DeleteTable(const std::string&) { Refuse(); }
void MdbCatalog::AppendColumn(const std::string&, const ColumnInfo&) { Refuse(); }
void MdbCatalog::DeleteColumn(const std::string&, const std::string&) { Refuse(); }
void MdbCatalog::RenameColumn(const std::string&, const std::string&, const std::string&) { Refuse(); }
void MdbCatalog::SetColumnProperty(const std::string&, const std::string&, const std::string&, const Variant&) {
    Refuse();
}

}  // namespace cv::ado::mdb
