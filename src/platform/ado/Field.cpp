#include "platform/ado/Field.h"

#include "platform/ado/FieldAssignment.h"

namespace cv::ado {

void Field::SetValue(const Variant& value) {
    Variant converted = ConvertForField(value, info_);
    value_ = std::move(converted);
    assigned_ = true;
}

}  // namespace cv::ado
