// Upper-casing as the program's character set knows it: only the letters a to
// z have capitals; every other byte, the foreign letters of code page 437
// among them, stays as it is. One rule for the typed names, the mode letter,
// the device words and the look-up of a file's name on a case-sensitive disk.
#pragma once

#include <string>
#include <string_view>

namespace tallyvox::platform {

constexpr char upperCasedLetter(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

inline std::string upperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = upperCasedLetter(c);
    return upper;
}

}  // namespace tallyvox::platform
