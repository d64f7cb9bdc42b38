/*
 * Copies the description into std::runtime_error before moving it, so what() carries it too.
 */
#include "platform/ComError.h"

#include <utility>

namespace cv {

ComError::ComError(int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

}  // namespace cv
