// Where the report's 80 columns stand on a printer's page: the cell of one
// character and the line, from the printable area the printer reports, so that
// the widest line fits between quarter-inch margins on A4, Letter or any other
// paper, at no more than 10 characters an inch (a typewriter's pica) and 6
// lines an inch. No operating system here.
#pragma once

namespace tallyvox::platform::windows {

inline constexpr int kReportColumns = 80;
inline constexpr int kMostCharactersPerInch = 10;
inline constexpr int kLinesPerInch = 6;
inline constexpr int kMarginsPerInch = 4;  // a quarter inch from every edge of the paper

// The printer's page in its own pixels, as the device context has it: the
// printable area, its resolution, and where it lies on the paper.
struct PrintableArea {
    int width = 0;          // HORZRES
    int height = 0;         // VERTRES
    int pixelsPerInchX = 0; // LOGPIXELSX
    int pixelsPerInchY = 0; // LOGPIXELSY
    int offsetX = 0;        // PHYSICALOFFSETX: the paper's edge to the printable area
    int offsetY = 0;        // PHYSICALOFFSETY
    int paperWidth = 0;     // PHYSICALWIDTH
    int paperHeight = 0;    // PHYSICALHEIGHT
};

struct PageLayout {
    int columns = kReportColumns;
    int cellWidth = 1;   // the advance of one character, in pixels
    int fontHeight = 1;  // the font's em height for that advance, in pixels
    int lineHeight = 1;
    int leftPixels = 0;  // the first column, from the printable area's left edge
    int topPixels = 0;   // the first line, from its top edge
    int rowsPerPage = 1;
};

PageLayout pageLayoutFor(const PrintableArea& area);

}  // namespace tallyvox::platform::windows
