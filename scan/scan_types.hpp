// What the scan works with: the form's values, the date keys, the output mode
// and one entry of the answer file.
#pragma once

#include <string>

namespace tallyvox::scan {

enum class OutputMode { View, Print, Both };

// Year, month and day pieces of a date text joined year first, compared as texts
// (two-digit years with their century; see keyIsOnOrAfter).
using DateKey = std::string;

struct ScanRequest {
    std::string answerFileName;  // upper-cased
    std::string scanFromText;    // as typed
    DateKey scanKey;
    std::string modeText;        // upper-cased
    OutputMode mode = OutputMode::View;
};

struct AnswerRecord {
    std::string fromLine;
    std::string dateLine;
};

// The list area inside the list box: rows 9 to 20 from column 3. The list row
// is 8 while no row of the window holds an entry.
struct ListWindow {
    static constexpr int kFirstRow = 9;
    static constexpr int kLastRow = 20;
    static constexpr int kColumn = 3;
    static constexpr int kEmptyRow = 8;
};

// Row 21 from column 3, inside the list box.
struct StatusLine {
    static constexpr int kRow = 21;
    static constexpr int kColumn = 3;
};

}  // namespace tallyvox::scan
