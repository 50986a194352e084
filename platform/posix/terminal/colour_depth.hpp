// How many colours the terminal shows, and the picture's own colours in each
// of its forms: the VGA text palette as 24-bit colour, as the nearest fixed
// colours of the 256-colour palette, and as the 16 palette colours (which
// the terminal's theme paints as it likes). No operating system here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/posix/terminal/term_names.hpp"

namespace tallyvox::platform::posix {

enum class ColourDepth { Sixteen, Palette256, TrueColour };

struct Rgb {
    std::uint8_t red, green, blue;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The VGA text mode palette, PC colour 0 (black) to 15 (white); 6 is brown, not dark yellow.
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The colours 16 to 255 of the 256-colour palette, which themes leave alone:
// a 6x6x6 cube from 16 and a ramp of 24 greys from 232.
constexpr Rgb paletteColour256(int index) {
    constexpr std::uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const auto grey = std::uint8_t(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    const int cube = index - 16;
    return {kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6], kCubeLevels[cube % 6]};
}

constexpr int squaredDistance(Rgb a, Rgb b) {
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

constexpr int nearestFixedColour256(Rgb wanted) {
    int best = 16;
    for (int index = 17; index < 256; ++index)
        if (squaredDistance(paletteColour256(index), wanted) < squaredDistance(paletteColour256(best), wanted))
            best = index;
    return best;
}

// Each PC colour as its nearest fixed colour of the 256.
inline constexpr std::array<std::uint8_t, 16> kPalette256OfPcColour = [] {
    std::array<std::uint8_t, 16> table{};
    for (std::size_t colour = 0; colour < 16; ++colour)
        table[colour] = std::uint8_t(nearestFixedColour256(kVgaPalette[colour]));
    return table;
}();
static_assert(kPalette256OfPcColour[0] == 16 && kPalette256OfPcColour[15] == 231, "black and white are exact");
static_assert(kPalette256OfPcColour[6] == 130, "brown is (175, 95, 0), not a yellow");

// The depth a terminal is driven at: the override when it names one
// ("16", "256", "24bit"), else 24-bit when COLORTERM says the terminal has it,
// else 256 when TERM names 256 colours, else 16.
constexpr ColourDepth colourDepthFor(std::string_view term, std::string_view colorterm, std::string_view override) {
    if (override == "16") return ColourDepth::Sixteen;
    if (override == "256") return ColourDepth::Palette256;
    if (override == "24bit") return ColourDepth::TrueColour;
    if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::TrueColour;
    if (names256Colours(term)) return ColourDepth::Palette256;
    return ColourDepth::Sixteen;
}

}  // namespace tallyvox::platform::posix
