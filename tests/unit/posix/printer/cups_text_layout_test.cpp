// The characters per inch a text job asks for: the largest text that puts 80
// columns between the paper's margins, never larger than 10 per inch.
#include "platform/posix/printer/cups_text_layout.hpp"

#include <gtest/gtest.h>

namespace tallyvox::platform::posix {
namespace {

TEST(CupsTextLayout, AsksForTheLargestTextThatFits80ColumnsBetweenTheMargins) {
    const struct {
        const char* paper;
        PaperWidth width;  // hundredths of a millimetre
        const char* charactersPerInch;
    } cases[] = {
        {"Letter, quarter-inch margins: 8 inches", {21590, 635, 635}, "10"},
        {"A4, quarter-inch margins: 559 points", {21000, 635, 635}, "10.4"},
        {"A4 as a PPD gives it, 595 points wide", {20990, 635, 635}, "10.4"},
        {"A4, 4.2 mm margins", {21000, 420, 420}, "10.1"},
        {"A4 without margins", {21000, 0, 0}, "10"},
        {"A5, quarter-inch margins", {14800, 635, 635}, "15.1"},
        {"A3: wide paper keeps the usual size", {29700, 635, 635}, "10"},
        {"no paper named: A4", {0, 0, 0}, "10.4"},
        {"margins that leave nothing: A4", {10000, 6000, 6000}, "10.4"},
    };
    for (const auto& [paper, width, charactersPerInch] : cases) {
        EXPECT_EQ(charactersPerInchFor(width), charactersPerInch) << paper;
    }
}

}  // namespace
}  // namespace tallyvox::platform::posix
