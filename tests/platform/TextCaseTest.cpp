#include "platform/TextCase.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

// Names compare in every letter's case; keywords lower only A to Z, so a byte of a UTF-8 letter or
// of text that is not UTF-8 at all is never changed.
TEST(TextCase, NamesFoldEveryLetterWhileKeywordsFoldOnlyAsciiLetters) {
    EXPECT_EQ(UpperCase("Führung"), "FÜHRUNG");
    EXPECT_EQ(LowerCase("FÜHRUNG"), "führung");
    EXPECT_TRUE(EqualsNoCase("Führung", "FÜHRUNG"));
    EXPECT_FALSE(EqualsNoCase("Führung", "Fuhrung"));

    EXPECT_EQ(AsciiLowerCase("Driver={SQLite3}; FÜHRUNG"), "driver={sqlite3}; fÜhrung");
    EXPECT_EQ(AsciiLowerCase(std::string("A\xC0\xFFZ")), std::string("a\xC0\xFFz"));
    EXPECT_EQ(AsciiLowerCase(""), "");
}

}  // namespace
}  // namespace cv
