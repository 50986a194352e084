// The layout a text job asks of the print server's text filter: the report's
// lines are 80 columns wide, and its own line breaks are the only ones, so the
// characters per inch are chosen to fit 80 columns between the paper's margins.
#pragma once

#include <string>

namespace tallyvox::platform::posix {

// The report's width in characters.
inline constexpr int kReportColumns = 80;

// Paper as the server describes it, in hundredths of a millimetre.
struct PaperWidth {
    int width = 0;
    int leftMargin = 0;
    int rightMargin = 0;
};

// A4 with quarter-inch margins: what is asked for when the queue names no paper,
// since it is the narrower of the two common papers.
inline constexpr PaperWidth kA4QuarterInchMargins{21000, 635, 635};

// The value of the text filter's `cpi` option for the paper: the largest text
// (fewest characters per inch, in tenths) that fits 80 columns between the
// margins, but never larger than the usual 10 characters per inch. For
// Letter with quarter-inch margins this is "10", for A4 "10.4".
std::string charactersPerInchFor(const PaperWidth& paper);

}  // namespace tallyvox::platform::posix
