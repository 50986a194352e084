// The report for scripts: the entries on or after a date, selected as the
// form's scan selects them, written to standard output in one of the report
// formats, or counted; printed too when asked. No screen, no keys, no tones.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "scan/report_formats.hpp"

namespace tallyvox::run {

// The answer file's name that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

// The report's standard output was a pipe whose reader has gone (| head -1):
// the shell's code of a process that SIGPIPE ended. The caller ends the
// process by that signal where the caller of the program left it to its
// default action, as a filter ends there.
inline constexpr int kExitOutputReaderGone = 128 + 13;

struct ReportRequest {
    std::string answerFile;    // a path as the shell gave it, or kStandardInputName
    std::string scanFromText;  // the scan-from date as an MM-DD-YY text
    scan::ReportFormat format = scan::ReportFormat::Text;
    bool countOnly = false;  // only the number of selected entries
    bool print = false;      // the printed report to the printer as well
};

// The whole report run; returns the exit code. A failure is one line on
// standard error, "tallyvox: WHAT: MESSAGE", naming the answer file or the
// printer, with exit code 1; what was selected before it has been written.
// An entry whose date line is no date (a From line cut at a comma) is one
// warning line on standard error, and stays selected.
int runReport(const ReportRequest& request, platform::ReportPlatform& platform);

}  // namespace tallyvox::run
