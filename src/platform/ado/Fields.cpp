/*
 * Finds a result's fields by position or by name; Item raises when nothing matches, while Find
 * returns nullptr.
 */
#include "platform/ado/Fields.h"

#include "platform/ado/CollectionLookup.h"
#include "platform/ErrorNumbers.h"
#include "platform/ComError.h"

namespace cv::ado {

Field* Fields::Find(std::string_view name) {
    // When two columns share a name, the first in result order is found.
    for (auto& field : fields_)
        if (SameName(field.Name(), name)) return &field;
    return nullptr;
}

Field& Fields::Item(std::size_t index) {
    if (index >= fields_.size()) ThrowItemNotFound();
    return fields_[index];
}

Field& Fields::Item(std::string_view name) {
    if (Field* field = Find(name)) return *field;
    ThrowItemNotFound();
}

// The const forms reuse the mutable lookup, which changes nothing.
const Field& Fields::Item(std::size_t index) const { return const_cast<Fields*>(this)->Item(index); }
const Field& Fields::Item(std::string_view name) const { return const_cast<Fields*>(this)->Item(name); }

}  // namespace cv::ado
