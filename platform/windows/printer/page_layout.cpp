#include "platform/windows/printer/page_layout.hpp"

#include <algorithm>

namespace tallyvox::platform::windows {
namespace {

// A typewriter face's advance is three fifths of its em (Courier's 12 points at 10 characters an inch).
constexpr int kEmPerAdvanceNumerator = 5, kEmPerAdvanceDenominator = 3;

// The room between the margins along one side: what the printable area has,
// less what the margins take beyond the edges the printer cannot reach anyway.
struct Span {
    int start = 0;
    int length = 0;
};

Span roomBetweenMargins(int printable, int offset, int paper, int pixelsPerInch) {
    const int margin = pixelsPerInch / kMarginsPerInch;
    const int unreachableAfter = std::max(0, paper - offset - printable);
    const int start = std::max(0, margin - offset);
    const int end = printable - std::max(0, margin - unreachableAfter);
    return {start, std::max(0, end - start)};
}

}  // namespace

PageLayout pageLayoutFor(const PrintableArea& area) {
    PageLayout layout;
    const int pixelsPerInchX = std::max(1, area.pixelsPerInchX);
    const int pixelsPerInchY = std::max(1, area.pixelsPerInchY);
    const Span across = roomBetweenMargins(area.width, area.offsetX, area.paperWidth, pixelsPerInchX);
    const Span down = roomBetweenMargins(area.height, area.offsetY, area.paperHeight, pixelsPerInchY);
    layout.cellWidth = std::max(1, std::min(across.length / kReportColumns, pixelsPerInchX / kMostCharactersPerInch));
    layout.fontHeight = std::max(1, layout.cellWidth * kEmPerAdvanceNumerator / kEmPerAdvanceDenominator);
    layout.lineHeight = std::max(layout.fontHeight, pixelsPerInchY / kLinesPerInch);
    layout.leftPixels = across.start;
    layout.topPixels = down.start;
    layout.rowsPerPage = std::max(1, down.length / layout.lineHeight);
    return layout;
}

}  // namespace tallyvox::platform::windows
