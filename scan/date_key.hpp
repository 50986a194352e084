#pragma once

#include <string_view>

#include "scan/scan_types.hpp"

namespace tallyvox::scan {

// Characters 7-8, 1-2 and 4-5 of the date text (counted from 1), each piece cut
// short at the end of the text. Nothing is validated: 8-1-90 gives "8--9".
DateKey makeDateKey(std::string_view dateText);

// Byte by byte by unsigned code; where one key begins the other, the shorter is
// the lesser. When both keys have a year of two ASCII digits, the year's century
// comes first: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068.
bool keyIsOnOrAfter(const DateKey& key, const DateKey& scanKey);

// Exactly "P" is Print, exactly "B" Both; any other text is View.
OutputMode outputModeOf(std::string_view modeText);

}  // namespace tallyvox::scan
