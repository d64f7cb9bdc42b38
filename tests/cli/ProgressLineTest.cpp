/*
 * Checks the exact text ProgressLine writes while tables are copied, on a terminal and off one.
 * The cases move a hand-set clock, report row counts through Fixture::At and compare what has
 * gathered in the string stream, so rates and times left come out exact and nothing has to wait.
 * At sets the clock before it reports, because the line asks its callback for the time.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ProgressLine.h"

namespace cv::cli {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressLine::Clock;

// A progress line on a string stream with a clock the test moves by hand.
struct Fixture {
    // line is declared last so that out and now exist before it is built. The callback holds this
    // and reads now afresh on each call, so a Fixture has to stay where it was built.
    explicit Fixture(bool terminal) : line(out, terminal, [this] { return now; }) {}
    void At(Clock::duration since, const std::string& table, int64_t done, int64_t total) {
        now = Clock::time_point{} + since;
        line.TableProgress(table, done, total);
    }
    std::ostringstream out;
    Clock::time_point now{};
    ProgressLine line;
};

// The fourth cell stays empty, and the expected output drops it without a trailing separator:
// "TALDB | NEWMAIN | Starting Transfer".
builder::HistoryRow Row(const std::string& database, const std::string& table, const std::string& action) {
    builder::HistoryRow row;
    row.cells = {database, table, action, ""};
    return row;
}

TEST(ProgressLine, OnATerminalOneLineIsRedrawnInPlaceWithRateAndTimeLeft) {
    Fixture f(true);
    f.At(0s, "NEWMAIN", 0, 10000);
    f.At(500ms, "NEWMAIN", 500, 10000);
    EXPECT_EQ(f.out.str(), "") << "a table copied in under a second shows no line";
    // 2,000 rows in 2 s make 1,000 rows/s, so the 8,000 rows left need 8 s. Each redraw ends with
    // \x1b[K, which clears what a longer earlier line would leave behind.
    f.At(2s, "NEWMAIN", 2000, 10000);
    f.At(4s, "NEWMAIN", 4000, 10000);
    EXPECT_EQ(f.out.str(),
              "\r  NEWMAIN: 2,000 of 10,000 rows (20%), 1,000 rows/s, 0:08 left\x1b[K"
              "\r  NEWMAIN: 4,000 of 10,000 rows (40%), 1,000 rows/s, 0:06 left\x1b[K");
    f.At(10s, "NEWMAIN", 10000, 10000);
    f.line.TableDone("NEWMAIN");
    // Comparing from the last \r on keeps this independent of whether the report at 10 s drew a
    // line too.
    EXPECT_EQ(f.out.str().substr(f.out.str().rfind('\r')),
              "\r  NEWMAIN: 10,000 of 10,000 rows (100%), 1,000 rows/s, done in 0:10\x1b[K\n");
}

TEST(ProgressLine, OffATerminalAPlainLineEveryFewSecondsAndNoCarriageReturn) {
    Fixture f(false);
    // 121 reports, one per 100 ms, yield lines only at 5 s and 10 s. Percentages are cut off, not
    // rounded: 5,000 of 12,000 is 41.67% and prints as 41%.
    for (int tenth = 0; tenth <= 120; ++tenth) f.At(tenth * 100ms, "HISTORY", tenth * 100, 12000);
    f.line.TableDone("HISTORY");
    EXPECT_EQ(f.out.str(),
              "  HISTORY: 5,000 of 12,000 rows (41%), 1,000 rows/s, 0:07 left\n"
              "  HISTORY: 10,000 of 12,000 rows (83%), 1,000 rows/s, 0:02 left\n"
              "  HISTORY: 12,000 of 12,000 rows (100%), 1,000 rows/s, done in 0:12\n");
}

TEST(ProgressLine, BoxesAndHistoryRowsStartOnALineOfTheirOwn) {
    Fixture f(true);
    f.line.HistoryChanged(builder::HistoryChange::RowAdded, Row("TALDB", "NEWMAIN", "Starting Transfer"));
    f.At(0s, "NEWMAIN", 0, 100);
    f.At(2s, "NEWMAIN", 20, 100);
    // The progress line is still open here, so it must be ended with a line feed before the box
    // text starts.
    f.line.OtherOutput() << "[Builder] a refused row" << '\n';
    f.At(3s, "NEWMAIN", 30, 100);
    f.line.HistoryChanged(builder::HistoryChange::RowAdded, Row("TALDB", "HISTORY", "Starting Transfer"));
    const std::string out = f.out.str();
    EXPECT_NE(out.find("\x1b[K\n[Builder] a refused row\n\r  NEWMAIN: 30"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[K\n  TALDB | NEWMAIN | Starting Transfer\n"), std::string::npos) << out;
}

TEST(ProgressLine, ControlCharactersInNamesAreEscaped) {
    EXPECT_EQ(PrintableText("plain name, \xc3\xa9t\xc3\xa9"), "plain name, \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(PrintableText("A\nB\rC\tD\x1b[2J\x7f"), "A\\nB\\rC\\tD\\x1b[2J\\x7f");
    // C2 9B is U+009B in UTF-8, a single-character form of ESC [. The literal is split because the
    // hex escape would otherwise swallow the digits 31.
    EXPECT_EQ(PrintableText("csi\xc2\x9b" "31m"), "csi\\x9b31m");

    Fixture f(false);
    // Unescaped, the line feed in this name would start a second line that reads like a genuine
    // history row.
    const std::string forged = "T\n  TALDB | NEWMAIN | Starting Transfer | Copy Complete";
    f.line.HistoryChanged(builder::HistoryChange::RowAdded, Row("TALDB", forged, "Starting Transfer"));
    f.line.Flush();
    f.At(0s, forged, 0, 10);
    f.At(6s, forged, 6, 10);
    const std::string out = f.out.str();
    EXPECT_EQ(out,
              "  TALDB | T\\n  TALDB | NEWMAIN | Starting Transfer | Copy Complete | Starting Transfer\n"
              "  T\\n  TALDB | NEWMAIN | Starting Transfer | Copy Complete: 6 of 10 rows (60%), 1 rows/s, 0:04 left\n");
}

TEST(ProgressLine, UnknownTotalShowsRowsAndRateOnly) {
    Fixture f(false);
    f.At(0s, "T", 0, 0);
    // A total of 0 leaves nothing to work out a percentage or time left from; the rate remains,
    // 2,500 rows / 5 s = 500.
    f.At(5s, "T", 2500, 0);
    EXPECT_EQ(f.out.str(), "  T: 2,500 rows, 500 rows/s\n");
}

TEST(ProgressLine, ACopyWithRefusedRowsEndsAsDoneShortOfItsTotal) {
    Fixture f(true);
    f.At(0s, "NEWMAIN", 0, 1000);
    f.At(2s, "NEWMAIN", 800, 1000);
    // The closing line keeps the last reported count instead of raising it to the total: 800 rows
    // in 2 s is 400 rows/s at 80%.
    f.line.TableDone("NEWMAIN");
    const std::string out = f.out.str();
    EXPECT_EQ(out.substr(out.rfind('\r')), "\r  NEWMAIN: 800 of 1,000 rows (80%), 400 rows/s, done in 0:02\x1b[K\n");
}

}  // namespace
}  // namespace cv::cli
