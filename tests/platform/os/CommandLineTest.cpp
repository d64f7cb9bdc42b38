#include "platform/os/CommandLine.h"

#include <gtest/gtest.h>

namespace cv {

namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> args;
};

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"  prog  a   b ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" arg", {"C:\\Program Files\\x.exe", "arg"}},
        {"C:\\dir\\x.exe \"two words\" three", {"C:\\dir\\x.exe", "two words", "three"}},
        {"COPY C:\\a b.mdb,D:\\c.mdb", {"COPY", "C:\\a", "b.mdb,D:\\c.mdb"}},
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p \"a\\\"b\"", {"p", "a\"b"}},           // \" inside quotes is a literal quote
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},        // \\" gives one backslash, then quoting
        {"p a\\\\b", {"p", "a\\\\b"}},               // backslashes not before a quote stay
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},  // "" inside quotes is a literal quote
        {"p \"\" x", {"p", "", "x"}},
        {"p\ta\tb", {"p", "a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace

}  // namespace cv
