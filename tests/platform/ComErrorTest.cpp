/*
 * Checks that provider error codes come back as negative signed numbers, such as 0x80040E21 as
 * -2147217887, and that what() returns the description.
 */
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"

#include <gtest/gtest.h>

namespace cv {

TEST(ComError, ProviderCodesAreNegativeSigned32Bit) {
    ComError e(err::kErrorsOccurred, "Multiple-step operation generated errors.");
    EXPECT_EQ(e.Number(), -2147217887);
    EXPECT_EQ(ComError(err::kIntegrityViolation, "").Number(), -2147217873);
    EXPECT_STREQ(e.what(), "Multiple-step operation generated errors.");
}

}  // namespace cv
