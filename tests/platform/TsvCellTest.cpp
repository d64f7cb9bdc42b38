// Reject-file and export cells: one line per row whatever a value holds, dates as the general
// date format writes yyyy-mm-dd hh:nn:ss.
#include <gtest/gtest.h>

#include "platform/TsvCell.h"
#include "platform/variant/Conversions.h"
#include "platform/variant/Variant.h"

namespace cv {
namespace {

TEST(TsvCell, EscapesWhatWouldBreakTheLineAndWritesEachKindOfValue) {
    EXPECT_EQ(TsvCell("a\tb\nc\rd\\e"), "a\\tb\\nc\\rd\\\\e");
    EXPECT_EQ(TsvValue(Variant::Null()), "\\N");
    EXPECT_EQ(TsvValue(Variant()), "\\N");
    EXPECT_EQ(TsvValue(Variant(Bytes{0x00, 0xAB, 0x5C})), "0x00AB5C");
    EXPECT_EQ(TsvValue(Variant("tab\there")), "tab\\there");
    EXPECT_EQ(TsvValue(Variant(int32_t{-42})), "-42");
    // Appending keeps what the cell already holds.
    std::string cell = "x";
    AppendTsvValue(cell, Variant("y\\"));
    EXPECT_EQ(cell, "xy\\\\");
}

TEST(TsvCell, DatesMatchTheGeneralDateFormat) {
    // Before 1900 (negative serials, the time still forward), years below 1000, times that round
    // to the next second, minute, day and year, and the last second of the range.
    for (double serial : {0.0, 1.5, -1.25, -657434.0, -600000.999, 38048.123456789, 38048.99999999,
                          36525.999994213, 2958465.99998843, 45000.0000057870})
        EXPECT_EQ(TsvValue(Variant(Date{serial})), FormatDate(serial, "yyyy-mm-dd hh:nn:ss")) << serial;
}

}  // namespace
}  // namespace cv
