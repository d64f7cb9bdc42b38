/*
 * Assigns field values in two ways: SetValue raises on refusal, while both TrySetValue forms pass
 * value_ itself to the conversion and let Remember set the flags.
 */
#include "platform/ado/Field.h"

#include "platform/ado/FieldAssignment.h"

namespace cv::ado {

void Field::SetValue(const Variant& value) {
    // Converted apart, so a raise leaves value_ and assigned_ untouched.
    Variant converted;
    try {
        converted = ConvertForField(value, info_);
    } catch (const ComError&) {
        if (info_.autoIncrement) identityRefused_ = true;
        throw;
    }
    value_ = std::move(converted);
    assigned_ = true;
    blank_ = false;
}

Refusal Field::TrySetValue(const Variant& value) {
    return Remember(TryConvertForField(value, info_, value_));
}

Refusal Field::TrySetValue(Variant&& value) {
    return Remember(TryConvertForField(std::move(value), info_, value_));
}

}  // namespace cv::ado
