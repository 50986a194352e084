// The printed report: a header of four lines, then one line per selected
// entry, through the printer channel. The form's Print and Both runs and the
// report for scripts print the same bytes.
#pragma once

#include <string_view>

#include "devices/printer_channel.hpp"

namespace tallyvox::scan {

// The first two header lines; the blanks before each are a piece of their own.
inline constexpr std::string_view kReportTitle = "* TALLYVOX * v 2.1";
inline constexpr std::string_view kReportRule = "==================";
inline constexpr std::string_view kReportSince = "Callers since ";
static_assert(kReportRule.size() == 18);

class PrintedReport {
public:
    explicit PrintedReport(devices::PrinterChannel& printer) : printer_(printer) {}

    // The job's title and the four header lines, the scan-from text as typed.
    void printHeader(std::string_view scanFromText);
    // The from line, a blank and the date line, each a piece, and a line end.
    void printEntryLine(std::string_view fromLine, std::string_view dateLine);

private:
    devices::PrinterChannel& printer_;
};

}  // namespace tallyvox::scan
