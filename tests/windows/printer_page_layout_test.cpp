// Where the report's 80 columns stand on a printer's page.
#include <gtest/gtest.h>

#include "platform/windows/printer/page_layout.hpp"

namespace tallyvox::platform::windows {
namespace {

TEST(PrinterPageLayout, EightyColumnsFitBetweenQuarterInchMarginsAtNoMoreThanPica) {
    struct Case {
        const char* name;
        PrintableArea area;
        int cellWidth;    // the advance that comes out
        int rowsPerPage;
    };
    // A4 is 8.27 x 11.69 inches, Letter 8.5 x 11; printers leave their own margins.
    const Case cases[] = {
        // Wine's PostScript printer on A4 at 300 dpi: a quarter inch it cannot print on already.
        {"A4 at 300 dpi", {2329, 3358, 300, 300, 75, 75, 2479, 3508}, 29, 67},
        {"Letter at 300 dpi", {2400, 3150, 300, 300, 75, 75, 2550, 3300}, 30, 63},
        {"A4 at 600 dpi, a sixth of an inch unprintable", {4760, 6814, 600, 600, 100, 100, 4960, 7014}, 58, 67},
        {"Letter at 600 dpi, printable to the edge", {5100, 6600, 600, 600, 0, 0, 5100, 6600}, 60, 63},
        {"a narrow paper: smaller than pica", {1500, 2000, 300, 300, 0, 0, 1500, 2000}, 16, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageLayout layout = pageLayoutFor(c.area);
        EXPECT_EQ(layout.columns, 80);
        EXPECT_EQ(layout.cellWidth, c.cellWidth);
        EXPECT_EQ(layout.rowsPerPage, c.rowsPerPage);
        EXPECT_LE(layout.cellWidth, c.area.pixelsPerInchX / 10) << "larger than pica";
        // Both ends of the longest line a quarter inch or more from the paper's edges.
        const int quarterInch = c.area.pixelsPerInchX / 4;
        EXPECT_GE(c.area.offsetX + layout.leftPixels, quarterInch);
        EXPECT_LE(c.area.offsetX + layout.leftPixels + 80 * layout.cellWidth, c.area.paperWidth - quarterInch);
        EXPECT_GE(c.area.offsetY + layout.topPixels, c.area.pixelsPerInchY / 4);
        EXPECT_LE(c.area.offsetY + layout.topPixels + layout.rowsPerPage * layout.lineHeight,
                  c.area.paperHeight - c.area.pixelsPerInchY / 4);
        EXPECT_LE(layout.fontHeight, layout.lineHeight) << "lines would run into each other";
    }
}

}  // namespace
}  // namespace tallyvox::platform::windows
