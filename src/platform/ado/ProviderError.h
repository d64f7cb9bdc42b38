#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ComError.h"

namespace cv::ado {

// One record of a connection's provider-error collection.
struct ProviderError {
    int32_t number = 0;
    std::string description;
    std::string sqlState;  // empty when the engine has none
    int32_t nativeError = 0;
};

// The failure an engine raises: the first record becomes the ComError's number and description,
// and all records go into the connection's error collection.
class ProviderFailure : public ComError {
public:
    explicit ProviderFailure(std::vector<ProviderError> errors);
    ProviderFailure(int32_t number, std::string description);

    const std::vector<ProviderError>& Errors() const { return errors_; }

private:
    std::vector<ProviderError> errors_;
};

}  // namespace cv::ado
