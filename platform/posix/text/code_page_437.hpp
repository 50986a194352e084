// The PC's code page 437: every one of its 256 codes as a Unicode character,
// and the way back for typed characters. No operating system here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyvox::platform::posix {

// The Unicode character of each code, 1 to 31 and 127 as their glyphs; 0 shows as a blank.
extern const std::array<char32_t, 256> kCodePage437;

// The UTF-8 bytes that show a code on the terminal (1 to 3 bytes, never a control byte).
std::string_view glyphUtf8(std::uint8_t code);

// The code of a typed character, or nothing when it has no code page 437 form.
// The glyphs of 1 to 31 are not typed as codes: those codes are control keys.
std::optional<std::uint8_t> codeOfCharacter(char32_t character);

}  // namespace tallyvox::platform::posix
