// The colours a cell is drawn in, as SGR parameters at each colour depth.
// The PC numbers its colours blue-green-red, the terminal's 16 palette colours
// go red-green-blue; bright foregrounds are 90 to 97 (never bold), bright
// backgrounds 100 to 107; the blink bit is SGR 5.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/posix/terminal/colour_depth.hpp"

namespace tallyvox::platform::posix {

// PC colour 0 to 7 as its ANSI colour index: 1 blue is ANSI 4, 4 red is ANSI 1, 6 brown is ANSI 3.
inline constexpr int kAnsiOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int ansiIndexOfPcColour(int colour) { return kAnsiOfPcColour[colour & 7] + (colour & 8); }

constexpr int sgrForeground(std::uint8_t colour) {
    const int foreground = colour & 15;
    return (foreground >= 8 ? 90 : 30) + kAnsiOfPcColour[foreground & 7];
}
constexpr int sgrBackground(std::uint8_t colour) { return 40 + kAnsiOfPcColour[(colour >> 4) & 7]; }
constexpr bool blinks(std::uint8_t colour) { return (colour & 128) != 0; }
static_assert(sgrForeground(1) == 34 && sgrForeground(4) == 31 && sgrForeground(6) == 33 && sgrForeground(3) == 36);
static_assert(sgrForeground(15) == 97 && sgrForeground(8) == 90 && sgrBackground(0x47) == 41);

// The pen the terminal draws with: PC colours 0 to 15 for both (the background
// can be bright: a full block is drawn as a blank on its foreground colour).
struct Pen {
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blink = false;
    friend constexpr bool operator==(const Pen&, const Pen&) = default;
};

// The pen of a PC colour byte: foreground in bits 0-3, background 4-6, blink 7.
constexpr Pen penOfColour(std::uint8_t colour) {
    return Pen{std::uint8_t(colour & 15), std::uint8_t((colour >> 4) & 7), blinks(colour)};
}

// Codes whose glyph shows nothing but the background: the blank, 0 and 255.
constexpr bool isBlankGlyph(std::uint8_t code) { return code == ' ' || code == 0 || code == 255; }

// Appends the shortest SGR that takes the terminal from the pen in force
// (nothing: unknown) to the wanted one; appends nothing when they agree.
void appendSgrChange(std::string& out, std::optional<Pen> inForce, Pen wanted, ColourDepth depth);

}  // namespace tallyvox::platform::posix
