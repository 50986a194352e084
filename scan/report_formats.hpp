// The lines of the report for scripts, in its three formats: UTF-8 with LF
// line ends, every byte of the answer file shown as its code page 437
// character and a control code as its glyph, so no escape sequence of a
// caller's text reaches a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tallyvox::scan {

enum class ReportFormat {
    Text,  // each entry as the printed report lists it: the from line, a blank, the date line
    Csv,   // RFC 4180: a header line "from,date", then the name and the date line
    Json,  // JSON Lines: {"from": NAME, "date": DATE LINE} for each entry
};

// The line before the first entry: "from,date" for CSV, nothing for the others.
std::string_view reportHeaderLine(ReportFormat format);

// The from line's text after "From:", without the blanks that begin it.
// Pre: the from line begins with "From:".
std::string_view callerName(std::string_view fromLine);

// Appends one entry's line, its LF included.
void appendReportLine(std::string& out, ReportFormat format, std::string_view fromLine, std::string_view dateLine);

}  // namespace tallyvox::scan
