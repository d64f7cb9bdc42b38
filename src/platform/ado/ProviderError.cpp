/*
 * Carries an engine's error records in one exception and tells whether a caught error concerns the
 * target itself.
 */
#include "platform/ado/ProviderError.h"

namespace cv::ado {

namespace {
ProviderError FirstOf(const std::vector<ProviderError>& errors) {
    // An empty list gives a default record, so the number is 0 and the description empty.
    return errors.empty() ? ProviderError{} : errors.front();
}
}  // namespace

ProviderFailure::ProviderFailure(std::vector<ProviderError> errors)
    : ComError(FirstOf(errors).number, FirstOf(errors).description), errors_(std::move(errors)) {}

ProviderFailure::ProviderFailure(int32_t number, std::string description)
    : ProviderFailure(std::vector<ProviderError>{ProviderError{number, std::move(description), {}, 0}}) {}

bool ProviderFailure::TargetFault() const {
    for (const ProviderError& e : errors_)
        if (e.targetFault) return true;
    return false;
}

bool IsTargetFault(const ComError& error) {
    // A ComError that is no ProviderFailure gives nullptr here and counts as no target fault.
    const auto* failure = dynamic_cast<const ProviderFailure*>(&error);
    return failure != nullptr && failure->TargetFault();
}

}  // namespace cv::ado
