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

// The light of a VGA colour (its relative luminance, 0 to 1): the VGA levels
// 0, 0x55, 0xAA, 0xFF made linear from sRGB, weighted 0.2126, 0.7152, 0.0722.
constexpr double luminanceOf(Rgb colour) {
    const auto linear = [](std::uint8_t level) {
        return level == 0xFF ? 1.0 : level == 0xAA ? 0.4020 : level == 0x55 ? 0.0908 : level / 255.0 * 0.0908 / (0x55 / 255.0);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}
// How far apart two colours stand to the eye: 1 (the same) to 21 (black and white).
constexpr double contrastOf(int colourA, int colourB) {
    const double a = luminanceOf(kVgaPalette[std::size_t(colourA)]), b = luminanceOf(kVgaPalette[std::size_t(colourB)]);
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}
// The foreground of a blank, where only the cursor is drawn in it: its own
// colour where that stands out on the background (4.5 to 1, as text must),
// else white or black, whichever stands out more.
constexpr std::uint8_t foregroundThatStandsOut(std::uint8_t foreground, std::uint8_t background) {
    constexpr double kEnough = 4.5;
    if (contrastOf(foreground, background) >= kEnough) return foreground;
    constexpr std::uint8_t kWhite = 15, kBlack = 0;
    return contrastOf(kWhite, background) >= contrastOf(kBlack, background) ? kWhite : kBlack;
}
static_assert(foregroundThatStandsOut(0, 4) == 15, "the cursor in an empty field (blanks on red) is white");
static_assert(foregroundThatStandsOut(7, 1) == 7, "grey stands out on blue as it is");
static_assert(foregroundThatStandsOut(0, 7) == 0 && foregroundThatStandsOut(4, 4) == 15);

// What is known of a terminal's colours: its environment, and what it said
// when asked (the SGR it read back, or who it is).
struct ColourSigns {
    std::string_view term;
    std::string_view colorterm;
    std::string_view override;                   // TALLYVOX_COLOURS
    std::optional<ColourDepth> answered;         // the terminal's own word, once it has answered
};

// The depth a terminal is driven at, the first sign that tells winning:
// the override when it names one ("16", "256", "24bit"); a TERM of GNU screen
// (256 when it names 256, else 16: screen passes on no 24-bit colour, and the
// COLORTERM of the terminal around it leaks in); COLORTERM "truecolor" or
// "24bit"; the terminal's own answer; a TERM that names 256 colours; else 16.
// An answer can only raise the depth the environment gives.
constexpr ColourDepth colourDepthFor(const ColourSigns& signs) {
    if (signs.override == "16") return ColourDepth::Sixteen;
    if (signs.override == "256") return ColourDepth::Palette256;
    if (signs.override == "24bit") return ColourDepth::TrueColour;
    if (isGnuScreen(signs.term)) return names256Colours(signs.term) ? ColourDepth::Palette256 : ColourDepth::Sixteen;
    if (signs.colorterm == "truecolor" || signs.colorterm == "24bit") return ColourDepth::TrueColour;
    if (signs.answered) return *signs.answered;
    if (names256Colours(signs.term)) return ColourDepth::Palette256;
    return ColourDepth::Sixteen;
}

// The depth a terminal's answer to DECRQSS "m" shows, asked while the
// background was the 24-bit colour (1, 2, 3): that colour read back in any
// of its spellings (colons, with or without the colour space's empty field, or
// semicolons) is 24-bit; the nearest of the 256 instead is 256; anything else
// tells nothing.
constexpr std::optional<ColourDepth> depthOfSgrReadBack(std::string_view sgr) {
    for (const std::string_view rgb : {"2:1:2:3", "2::1:2:3", "2;1;2;3"}) {
        const std::size_t at = sgr.find(rgb);
        const bool whole = at != std::string_view::npos && (at + rgb.size() == sgr.size() ||
                                                             sgr[at + rgb.size()] == ';' || sgr[at + rgb.size()] == 'm');
        if (whole) return ColourDepth::TrueColour;
    }
    if (sgr.find("48;5;") != std::string_view::npos || sgr.find("48:5:") != std::string_view::npos)
        return ColourDepth::Palette256;
    return std::nullopt;
}

}  // namespace tallyvox::platform::posix
