// The report's bytes as a print server's text document takes them: UTF-8, so
// that the server's own filters lay the text out for whatever printer it drives.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallyvox::platform::posix {

// Backspace, tab, line feed, form feed and carriage return stay the controls
// they are; every other byte is its code page 437 character (1 is a smiling
// face, 127 a house, 176 a light shade).
std::string_view printedUtf8(std::uint8_t byte);

}  // namespace tallyvox::platform::posix
