/*
 * Keeps a property's new value only after its setter returns without throwing.
 */
#include "platform/ado/Property.h"

namespace cv::ado {

void Property::SetValue(const Variant& value) {
    if (setter_) setter_(name_, value);
    value_ = value;
}

}  // namespace cv::ado
