#include "platform/posix/printer/cups_text_layout.hpp"

#include <algorithm>

namespace tallyvox::platform::posix {
namespace {

constexpr int kHundredthsMmPerInch = 2540;
constexpr int kPointsPerInch = 72;
// The filter's own size, and the size of a typewriter's pica.
constexpr int kUsualTenthsPerInch = 100;

// The filter measures the page in whole points: the paper's width is rounded
// down and its margins up, so that the room counted is never more than it has.
long long printablePoints(const PaperWidth& paper) {
    const auto down = [](long long length) { return length * kPointsPerInch / kHundredthsMmPerInch; };
    const auto up = [](long long length) {
        return (length * kPointsPerInch + kHundredthsMmPerInch - 1) / kHundredthsMmPerInch;
    };
    return down(paper.width) - up(paper.leftMargin) - up(paper.rightMargin);
}

}  // namespace

std::string charactersPerInchFor(const PaperWidth& paper) {
    long long printable = printablePoints(paper);
    if (printable <= 0) printable = printablePoints(kA4QuarterInchMargins);
    // Tenths of a character per inch, rounded up: the filter fits as many
    // whole columns as the printable width holds at that pitch.
    const long long needed = (kReportColumns * 10LL * kPointsPerInch + printable - 1) / printable;
    const long long tenths = std::max<long long>(needed, kUsualTenthsPerInch);
    const std::string whole = std::to_string(tenths / 10);
    return tenths % 10 == 0 ? whole : whole + "." + std::to_string(tenths % 10);
}

}  // namespace tallyvox::platform::posix
