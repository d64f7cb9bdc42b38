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
    // The failure concerns the target itself rather than the row or value being written: storage
    // full, an I/O error, a read-only target, a lost connection, a time-out. Each engine sets it in
    // its own error table; a copy that meets one stops instead of refusing row after row.
    bool targetFault = false;
};

// The failure an engine raises: the first record becomes the ComError's number and description,
// and all records go into the connection's error collection.
class ProviderFailure : public ComError {
public:
    explicit ProviderFailure(std::vector<ProviderError> errors);
    ProviderFailure(int32_t number, std::string description);

    const std::vector<ProviderError>& Errors() const { return errors_; }
    bool TargetFault() const;

private:
    std::vector<ProviderError> errors_;
};

// True when the error is an engine's failure of the target itself (ProviderError::targetFault in
// any of its records).
bool IsTargetFault(const ComError& error);

}  // namespace cv::ado
