#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/ColumnInfo.h"
#include "platform/ado/Property.h"
#include "platform/ado/engine/Session.h"

namespace cv::ado {

// An ADOX-style column. A new column is a description to append; a column read from a catalogue
// is bound to its table, and renaming it or setting one of its properties changes the database.
class Column {
public:
    Column() = default;
    explicit Column(std::string name, int adoType = type::kVarWChar, int32_t definedSize = 0);

    const std::string& Name() const { return info_.name; }
    void SetName(std::string name);  // renames a bound column
    int Type() const { return info_.type; }
    void SetType(int adoType) { info_.type = adoType; }
    int32_t DefinedSize() const { return info_.definedSize; }
    void SetDefinedSize(int32_t size) { info_.definedSize = size; }
    int32_t Attributes() const { return info_.attributes; }
    void SetAttributes(int32_t attributes);
    int Precision() const { return info_.precision; }
    void SetPrecision(int precision) { info_.precision = precision; }
    int NumericScale() const { return info_.numericScale; }

    // "Autoincrement", "Nullable" and, on Jet-style files, "Jet OLEDB:Allow Zero Length".
    std::vector<Property>& Properties();
    // Raises 3265 when the column has no property of that name.
    Property& PropertyItem(std::string_view name);

    const ColumnInfo& Info() const { return info_; }

    // Used by the catalogue.
    void Bind(std::shared_ptr<engine::Session> session, std::string table, ColumnInfo info);
    bool Bound() const { return session_ != nullptr; }

private:
    void BuildProperties();

    ColumnInfo info_;
    std::shared_ptr<engine::Session> session_;
    std::string table_;
    std::vector<Property> properties_;
};

}  // namespace cv::ado
