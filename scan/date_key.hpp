#pragma once

#include <string_view>

#include "scan/scan_types.hpp"

namespace tallyvox::scan {

// Characters 7-8, 1-2 and 4-5 of the date text (counted from 1), each piece cut
// short at the end of the text. Nothing is validated: 8-1-90 gives "8--9".
DateKey makeDateKey(std::string_view dateText);

// Byte by byte by unsigned code; where one key begins the other, the shorter is the lesser.
bool keyIsOnOrAfter(const DateKey& key, const DateKey& scanKey);

// Exactly "P" is Print, exactly "B" Both; any other text is View.
OutputMode outputModeOf(std::string_view modeText);

}  // namespace tallyvox::scan
