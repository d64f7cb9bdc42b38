/*
 * Checks reading and writing of text files in a single-byte code page, with UTF-8 strings on the
 * program's side. The reader is tried first on text in memory, for its rules on fields and lines,
 * and then on files, where bytes are converted on the way in. Writers convert the other way, and
 * text that can't be converted must leave the old file in place. Errors are expected to name the
 * file concerned.
 */
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/CodePage.h"
#include "platform/os/OsTestSupport.h"
#include "platform/os/TextFile.h"
#include "platform/os/TextReader.h"

#include <gtest/gtest.h>

namespace cv {

namespace {

// Reads fields until the end of the text, so a value too many or too few shows up in the
// comparison.
std::vector<std::string> AllFields(std::string text) {
    auto reader = TextReader::FromText(std::move(text), "test");
    std::vector<std::string> values;
    while (!reader.AtEnd()) values.push_back(reader.ReadField());
    return values;
}

TEST(TextReader, DelimitedFields) {
    struct Case {
        const char* text;
        std::vector<std::string> values;
    };
    // Leading blanks are dropped and trailing ones kept; text between a closing quote and the next
    // comma is skipped. A comma right before a line end adds no empty value, so "a,\r\nb" gives
    // two values, whereas an empty line does give one.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},  // an empty line is an empty value
        {"D:\\Data,2024\r\nx\r\n", {"D:\\Data", "2024", "x"}},
        {"\"D:\\Data,2024\"\r\nx\r\n", {"D:\\Data,2024", "x"}},
        {"   lead, trail  \r\n", {"lead", "trail  "}},
        {"\"q\" junk,next\n", {"q", "next"}},
        {"a,\r\nb", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"\"unclosed, still one", {"unclosed, still one"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(AllFields(c.text), c.values) << c.text;
}

TEST(TextReader, WholeLinesAndReadingPastTheEnd) {
    auto reader = TextReader::FromText("first, with comma\r\n  second\n", "C:\\X.DAT");
    EXPECT_EQ(reader.ReadLine(), "first, with comma");
    EXPECT_EQ(reader.ReadLine(), "  second");
    EXPECT_TRUE(reader.AtEnd());
    try {
        reader.ReadField();
        FAIL() << "expected an error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), err::kInputPastEnd);
        EXPECT_NE(e.Description().find("C:\\X.DAT"), std::string::npos);
    }
}

TEST(TextFile, WritesTheCodePageWithCrLfAndReadsItBack) {
    test::TempFolder temp;
    const CodePage cp;
    const std::string path = temp / "f.txt";
    WriteTextLines(path, {"Café", "", "€5"}, cp);
    // é becomes the byte E9 and € the byte 80. The literal is split before the 5 because \x805
    // would be read as one escape.
    EXPECT_EQ(test::ReadBytes(path), "Caf\xE9\r\n\r\n\x80" "5\r\n");
    AppendTextLine(path, "añadido", cp);
    EXPECT_EQ(ReadTextFile(path, cp), "Café\r\n\r\n€5\r\nañadido\r\n");
    TextReader reader(path, cp);
    EXPECT_EQ(reader.ReadField(), "Café");
    EXPECT_EQ(test::CountLeftovers(temp.Path()), 0);
}

TEST(TextFile, TextOutsideTheCodePageIsRefusedAndTheOldFileKept) {
    test::TempFolder temp;
    const CodePage cp;
    const std::string path = temp / "f.txt";
    WriteTextLines(path, {"old"}, cp);
    try {
        WriteTextLines(path, {"new", "中文"}, cp);
        FAIL() << "expected an error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), err::kInvalidCall);
        EXPECT_NE(e.Description().find(path), std::string::npos);
    }
    EXPECT_EQ(test::ReadBytes(path), "old\r\n");
    // The replacing conversion puts a question mark where the strict one used for files raises an
    // error.
    EXPECT_EQ(cp.FromUtf8Replacing("a中b"), "a?b");
    EXPECT_EQ(test::CountLeftovers(temp.Path()), 0);
}

TEST(TextFile, BytesNotValidInTheCodePageGiveAnErrorNamingTheFile) {
    test::TempFolder temp;
    const std::string path = temp / "bad.dat";
    // Byte 81 has no character in the default code page.
    test::WriteBytes(path, "ok\x81\r\n");
    // The inner handler checks the message and rethrows, so that the outer macro can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                TextReader reader(path, CodePage());
            } catch (const ComError& e) {
                EXPECT_NE(e.Description().find(path), std::string::npos);
                throw;
            }
        },
        ComError);
    // Another code page is a setting.
    test::WriteBytes(path, "\xC4\r\n");
    EXPECT_EQ(TextReader(path, CodePage("ISO-8859-15")).ReadLine(), "Ä");
    EXPECT_THROW(CodePage("NO-SUCH-CODEPAGE"), ComError);
}

}  // namespace

}  // namespace cv
