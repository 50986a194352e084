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
// text it names (1990-08-01 is 08-01-90). Either way the month is 01 to 12
// and the day one that month has: a script's slip (90-08-01, 13-01-90) is
// refused, not read as a date no file holds. A two-digit year is in the
// century the date keys give it (69 to 99: 1969 to 1999, 00 to 68: 2000 to
// 2068), which decides 29 February. The form's entry is not checked: its
// scan takes whatever is typed.
CheckedDate checkScanFromDate(std::string_view date);

}  // namespace tallyvox::app
