#pragma once

#include <string>
#include <vector>

#include "platform/ado/ColumnInfo.h"
#include "platform/variant/Variant.h"

namespace cv::ado::engine {

// An engine's catalogue: what the ADOX-style Catalog reads and changes. Names are matched without
// regard to case, as the engines themselves match them.
class SchemaCatalog {
public:
    virtual ~SchemaCatalog() = default;

    // Tables in catalogue order; the engine's own bookkeeping tables are never listed.
    virtual std::vector<TableInfo> Tables() = 0;

    // Columns in definition order; raises DB_E_NOTABLE when there is no such table.
    virtual std::vector<ColumnInfo> Columns(const std::string& table) = 0;

    // Creates a table with the given columns (a table with no columns is the engine's matter: it
    // may refuse it).
    virtual void AppendTable(const std::string& name, const std::vector<ColumnInfo>& columns) = 0;
    virtual void DeleteTable(const std::string& name) = 0;

    virtual void AppendColumn(const std::string& table, const ColumnInfo& column) = 0;
    virtual void DeleteColumn(const std::string& table, const std::string& column) = 0;
    virtual void RenameColumn(const std::string& table, const std::string& from, const std::string& to) = 0;

    // Sets a provider property ("Jet OLEDB:Allow Zero Length", "Nullable", "Autoincrement") of a
    // column; raises 3265 for a property the engine does not carry.
    virtual void SetColumnProperty(const std::string& table, const std::string& column,
                                   const std::string& property, const Variant& value) = 0;
};

}  // namespace cv::ado::engine
