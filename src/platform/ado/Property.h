#pragma once

#include <functional>
#include <string>

#include "platform/variant/Variant.h"

namespace cv::ado {

// A provider property of a catalogue column. Setting the value of a property of an appended column
// changes the column in the database at once.
class Property {
public:
    using Setter = std::function<void(const std::string& name, const Variant& value)>;

    Property(std::string name, Variant value, Setter setter = {})
        : name_(std::move(name)), value_(std::move(value)), setter_(std::move(setter)) {}

    const std::string& Name() const { return name_; }
    const Variant& Value() const { return value_; }
    void SetValue(const Variant& value);

private:
    std::string name_;
    Variant value_;
    Setter setter_;
};

}  // namespace cv::ado
