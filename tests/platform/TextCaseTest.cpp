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
    EXPECT_TRUE(EqualsNoCase("Table_1", "tABLE_1"));
    EXPECT_FALSE(EqualsNoCase("Table1", "Table2"));
    EXPECT_FALSE(EqualsNoCase("Table", "Tables"));
    EXPECT_FALSE(EqualsNoCase("[", "{"));  // their codes differ by the case bit, but they are no letters
    EXPECT_EQ(UpperCase("newMain_2"), "NEWMAIN_2");
    EXPECT_EQ(LowerCase("NewMain_2"), "newmain_2");

    EXPECT_EQ(AsciiLowerCase("Driver={SQLite3}; FÜHRUNG"), "driver={sqlite3}; fÜhrung");
    EXPECT_EQ(AsciiLowerCase(std::string("A\xC0\xFFZ")), std::string("a\xC0\xFFz"));
    EXPECT_EQ(AsciiLowerCase(""), "");
}

}  // namespace
}  // namespace cv
