// The scan-from date of the report for scripts, checked as a script gives it.
#pragma once

#include <string>
#include <string_view>

namespace tallyvox::app {

struct CheckedDate {
    std::string text;     // the MM-DD-YY text the date names, when it is one
    std::string problem;  // else why not, in a few words
};

// MM-DD-YY (two digits each, the separators any one mark or blank), taken as
// it stands; or YYYY-MM-DD for the years 1969 to 2068, taken as the MM-DD-YY
// text it names (1990-08-01 is 08-01-90). Months and days are not looked up
// in a calendar: the form's scan never did either.
CheckedDate checkScanFromDate(std::string_view date);

}  // namespace tallyvox::app
