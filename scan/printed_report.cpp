#include "scan/printed_report.hpp"

#include <string>

namespace tallyvox::scan {
namespace {

// The header's indents are fixed widths, well inside what a row of blanks
// may hold, so they need no check of the console's blank text.
constexpr std::size_t kTitleIndent = 32;
constexpr std::size_t kSinceIndent = 30;

}  // namespace

void PrintedReport::printHeader(std::string_view scanFromText) {
    printer_.setReportTitle("TALLYVOX callers since " + std::string(scanFromText));
    const std::string titleBlanks(kTitleIndent, ' ');
    printer_.printItem(titleBlanks);
    printer_.printItem(kReportTitle);
    printer_.printLineEnd();
    printer_.printItem(titleBlanks);
    printer_.printItem(kReportRule);
    printer_.printLineEnd();
    const std::string sinceBlanks(kSinceIndent, ' ');
    printer_.printItem(sinceBlanks);
    printer_.printItem(kReportSince);
    printer_.printItem(scanFromText);  // from column 44: more than 36 characters go to the next line
    printer_.printLineEnd();
    printer_.printItem(" ");
    printer_.printLineEnd();
}

void PrintedReport::printEntryLine(std::string_view fromLine, std::string_view dateLine) {
    printer_.printItem(fromLine);
    printer_.printItem(" ");
    printer_.printItem(dateLine);
    printer_.printLineEnd();
}

}  // namespace tallyvox::scan
