#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/ado/Field.h"

namespace cv::ado {

// The fields of a Recordset in result order. Item by name raises 3265 for a name that is not there.
class Fields {
public:
    std::size_t Count() const { return fields_.size(); }
    Field& Item(std::size_t index);
    Field& Item(std::string_view name);
    const Field& Item(std::size_t index) const;
    const Field& Item(std::string_view name) const;
    Field* Find(std::string_view name);  // nullptr when absent
    Field& operator[](std::size_t index) { return Item(index); }
    Field& operator[](std::string_view name) { return Item(name); }

    auto begin() { return fields_.begin(); }
    auto end() { return fields_.end(); }
    auto begin() const { return fields_.begin(); }
    auto end() const { return fields_.end(); }

    void Reset(std::vector<Field> fields) { fields_ = std::move(fields); }

private:
    std::vector<Field> fields_;
};

}  // namespace cv::ado
