#include "platform/ado/Field.h"

#include "platform/ado/FieldAssignment.h"

namespace cv::ado {

void Field::SetValue(const Variant& value) {
    Variant converted = ConvertForField(value, info_);
    value_ = std::move(converted);
    assigned_ = true;
}

Refusal Field::TrySetValue(const Variant& value) {
    const Refusal refusal = TryConvertForField(value, info_, value_);
    if (refusal == Refusal::None) assigned_ = true;
    return refusal;
}

Refusal Field::TrySetValue(Variant&& value) {
    const Refusal refusal = TryConvertForField(std::move(value), info_, value_);
    if (refusal == Refusal::None) assigned_ = true;
    return refusal;
}

}  // namespace cv::ado
