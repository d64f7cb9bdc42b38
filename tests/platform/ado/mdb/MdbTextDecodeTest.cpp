// Stored Jet 4 text to UTF-8: plain and compressed forms, surrogate pairs and lone halves, and a
// value decoded over the one before.
#include <gtest/gtest.h>

#include <string>

#include "platform/ado/mdb/MdbValues.h"

namespace cv::ado::mdb {
namespace {

// A table of stored byte strings goes through DecodeText, and one reused string goes through
// DecodeTextInto. Both take their handle from the fixture, whose file is marked Jet 4. No database
// is opened.
struct DecodeCase {
    const char* what;
    std::string stored;
    std::string utf8;
};

class MdbTextDecodeTest : public ::testing::Test {
protected:
    MdbTextDecodeTest() {
        file_.jet_version = MDB_VER_JET4;
        // The handle points into this same fixture object, so both members must live together.
        handle_.f = &file_;
    }
    MdbFile file_{};
    MdbHandle handle_{};
};

TEST_F(MdbTextDecodeTest, DecodesEachFormToUtf8) {
    using namespace std::string_literals;
    // The s suffix keeps embedded zero bytes, and split literals stop a hex escape from swallowing
    // the next letter. In compressed text a zero byte switches modes: AC 20 between two zeros is
    // U+20AC, giving E2 82 AC.
    const DecodeCase cases[] = {
        {"plain units", "A\0b\0"s, "Ab"},
        {"plain, odd last byte dropped", "A\0B"s, "A"},
        {"compressed", "\xFF\xFE" "Ab"s, "Ab"},
        {"compressed, Latin-1 byte", "\xFF\xFE\xE9"s, "\xC3\xA9"},
        {"compressed, switched to units and back", "\xFF\xFE" "A\0\xAC\x20\0b"s, "A\xE2\x82\xAC" "b"},
        {"compressed, cut unit dropped", "\xFF\xFE\0\x41"s, ""},
        {"surrogate pair", "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"high half at the end", "A\0\x3D\xD8"s, "A\xEF\xBF\xBD"},
        {"high half before a letter", "\x3D\xD8" "A\0"s, "\xEF\xBF\xBD" "A"},
        {"two high halves, then a low", "\x3D\xD8\x3D\xD8\x00\xDE"s, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"lone low half", "\x00\xDE" "A\0"s, "\xEF\xBF\xBD" "A"},
        {"empty", ""s, ""},
    };
    for (const DecodeCase& c : cases) EXPECT_EQ(DecodeText(&handle_, c.stored), c.utf8) << c.what;
}

TEST_F(MdbTextDecodeTest, DecodingIntoAStringReplacesWhatItHeld) {
    std::string out = "a much longer value from the row before";
    DecodeTextInto(&handle_, std::string("\xFF\xFE" "Hi", 4), out);
    EXPECT_EQ(out, "Hi");
    // Empty input must still clear the "Hi" left by the previous call.
    DecodeTextInto(&handle_, std::string(), out);
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace cv::ado::mdb
