#include "platform/ado/Fields.h"

#include <cctype>

#include "platform/ErrorNumbers.h"
#include "platform/ComError.h"

namespace cv::ado {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

[[noreturn]] void NotFound() {
    throw ComError(err::kItemNotFound,
                   "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

}  // namespace

Field* Fields::Find(std::string_view name) {
    for (auto& field : fields_)
        if (SameName(field.Name(), name)) return &field;
    return nullptr;
}

Field& Fields::Item(std::size_t index) {
    if (index >= fields_.size()) NotFound();
    return fields_[index];
}

Field& Fields::Item(std::string_view name) {
    if (Field* field = Find(name)) return *field;
    NotFound();
}

const Field& Fields::Item(std::size_t index) const { return const_cast<Fields*>(this)->Item(index); }
const Field& Fields::Item(std::string_view name) const { return const_cast<Fields*>(this)->Item(name); }

}  // namespace cv::ado
