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

}  // namespace tallyvox::scan
