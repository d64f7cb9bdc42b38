/*
 * Checks how the spooler's window title is recognised in a list of titles, and how a waiting
 * message grows by one dot per successful check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/SpoolerCheck.h"

namespace cv {
namespace {

TEST(SpoolerCheck, RecognisesTheSpoolerTitleInAnyCase) {
    struct Case {
        const char* title;
        bool spooler;
    };
    // The whole title must match apart from case; a blank before or after it already makes it a
    // different title.
    const Case cases[] = {
        {"WMS SPOOLER", true}, {"wms spooler", true}, {"Wms Spooler", true},
        {"WMS SPOOLER ", false}, {" WMS SPOOLER", false}, {"WMS", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSpoolerTitle(c.title), c.spooler) << '"' << c.title << '"';
}

TEST(SpoolerCheck, WithoutTheSpoolerTheMessageStaysAndTheWindowCloses) {
    std::string message = kSpoolerWaitText;
    // An empty list and a list of other titles both give false and leave the message untouched.
    EXPECT_FALSE(SpoolerCheck({}, message));
    EXPECT_FALSE(SpoolerCheck({"Terminal", "cvSQLBuilder2"}, message));
    EXPECT_EQ(message, kSpoolerWaitText);
}

TEST(SpoolerCheck, EachCheckThatFindsTheSpoolerAddsADotUpToFortyCharacters) {
    const std::vector<std::string> titles{"Terminal", "wms spooler"};
    std::string message = kSpoolerWaitText;
    ASSERT_EQ(message.size(), 24u);
    for (int tick = 1; tick <= 16; ++tick) {
        ASSERT_TRUE(SpoolerCheck(titles, message));
        EXPECT_EQ(message.size(), 24u + tick);
    }
    EXPECT_EQ(message, std::string(kSpoolerWaitText) + std::string(16, '.'));
    // The 16 dots brought the text from 24 to 40 characters; the next check still reports the
    // spooler but adds nothing.
    EXPECT_TRUE(SpoolerCheck(titles, message));
    EXPECT_EQ(message.size(), 40u);
}

}  // namespace
}  // namespace cv
