// The text an accepted line gives: leading blanks skipped, a double quote
// protecting commas and blanks up to the closing one, otherwise the text up to
// a comma with its trailing blanks removed. No operating system, no screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvox::screen {

// The one text of the line, or nothing when the line holds more than one item
// (a comma outside double quotes, or anything but blanks after the closing
// double quote): the entry is then refused with "Redo from start".
std::optional<std::string> takeEntryText(std::string_view line);

}  // namespace tallyvox::screen
