#include "platform/ado/Column.h"

#include "platform/ado/CollectionLookup.h"
#include "platform/ErrorNumbers.h"
#include "platform/ComError.h"

namespace cv::ado {

Column::Column(std::string name, int adoType, int32_t definedSize) {
    info_.name = std::move(name);
    info_.type = adoType;
    info_.definedSize = definedSize;
    BuildProperties();
}

void Column::SetName(std::string name) {
    if (session_) session_->Catalog().RenameColumn(table_, info_.name, name);
    info_.name = std::move(name);
}

void Column::SetAttributes(int32_t attributes) {
    info_.attributes = attributes;
    info_.nullable = (attributes & kColNullable) != 0;
}

void Column::Bind(std::shared_ptr<engine::Session> session, std::string table, ColumnInfo info) {
    session_ = std::move(session);
    table_ = std::move(table);
    info_ = std::move(info);
    BuildProperties();
}

void Column::BuildProperties() {
    properties_.clear();
    // A bound column changes the database when a property is set; a new one only keeps the value
    // for when it is appended.
    auto setter = [this](const std::string& name, const Variant& value) {
        if (session_) session_->Catalog().SetColumnProperty(table_, info_.name, name, value);
        if (SameName(name, kPropAutoincrement)) info_.autoIncrement = value.CBool();
        else if (SameName(name, kPropNullable)) SetAttributes(value.CBool() ? (info_.attributes | kColNullable)
                                                                            : (info_.attributes & ~kColNullable));
        else if (SameName(name, kPropAllowZeroLength)) info_.allowZeroLength = value.CBool();
    };
    properties_.emplace_back(kPropAutoincrement, Variant(info_.autoIncrement), setter);
    properties_.emplace_back(kPropNullable, Variant(info_.nullable), setter);
    if (info_.allowZeroLength.has_value() || !session_)
        properties_.emplace_back(kPropAllowZeroLength, Variant(info_.allowZeroLength.value_or(false)), setter);
}

// Rebuilt on every request: the properties' setters refer to this column object, which may have
// moved since they were made.
std::vector<Property>& Column::Properties() {
    BuildProperties();
    return properties_;
}

Property& Column::PropertyItem(std::string_view name) {
    BuildProperties();
    for (auto& property : properties_)
        if (SameName(property.Name(), name)) return property;
    throw ComError(err::kItemNotFound,
                   "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

}  // namespace cv::ado
