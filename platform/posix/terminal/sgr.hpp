// PC colour bytes as SGR parameters: the PC numbers its colours blue-green-red,
// the terminal red-green-blue; bright foregrounds are 90 to 97 (never bold);
// the blink bit is SGR 5.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tallyvox::platform::posix {

// PC colour 0 to 7 as its ANSI colour index: 1 blue is ANSI 4, 4 red is ANSI 1, 6 brown is ANSI 3.
inline constexpr int kAnsiOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int sgrForeground(std::uint8_t colour) {
    const int foreground = colour & 15;
    return (foreground >= 8 ? 90 : 30) + kAnsiOfPcColour[foreground & 7];
}
constexpr int sgrBackground(std::uint8_t colour) { return 40 + kAnsiOfPcColour[(colour >> 4) & 7]; }
constexpr bool blinks(std::uint8_t colour) { return (colour & 128) != 0; }

static_assert(sgrForeground(1) == 34 && sgrForeground(4) == 31 && sgrForeground(6) == 33 && sgrForeground(3) == 36);
static_assert(sgrForeground(15) == 97 && sgrForeground(8) == 90 && sgrBackground(0x47) == 41);

// Appends the shortest SGR that takes the terminal from the colour byte in
// force (nothing: unknown) to the wanted one; appends nothing when they agree.
void appendSgrChange(std::string& out, std::optional<std::uint8_t> inForce, std::uint8_t wanted);

}  // namespace tallyvox::platform::posix
