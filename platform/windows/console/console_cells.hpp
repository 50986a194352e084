// The console's cells as the Windows console holds them. No calls to the
// system here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

struct ConsoleCell {
    char16_t character = u' ';
    std::uint16_t attribute = 7;
    friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// The character as its Unicode form (code 0 shows as a blank) and the PC
// colour byte as the attribute: Windows keeps the same bits (foreground 0-3,
// background 4-6); bit 7 is a bright background there, not blink, so it is
// left out and blinking text shows steady.
ConsoleCell consoleCellOf(Cell cell);

// The VGA text palette as COLORREF values (0x00BBGGRR), in PC colour order.
extern const std::array<std::uint32_t, 16> kVgaPalette;

// Cursor sizes in percent of the cell, as SetConsoleCursorInfo takes them.
inline constexpr std::uint32_t kUnderlineCursorPercent = 13;  // two of the cell's sixteen scan lines
inline constexpr std::uint32_t kHalfBlockCursorPercent = 50;

// The one line shown instead of the picture while the window is too small.
std::string tooSmallNotice(int columns, int rows);

}  // namespace tallyvox::platform::windows
