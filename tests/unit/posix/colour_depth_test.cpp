/*
 * Checks how the number of colours is chosen from three strings, and which entry of the 256-colour
 * palette stands for each of the 16 PC colours. Both tests compare results with fixed tables and
 * share no state.
 */
#include "platform/posix/terminal/colour_depth.hpp"

#include <gtest/gtest.h>

namespace tallyvox::platform::posix {
namespace {

TEST(ColourDepth, IsChosenByTheOverrideThenColortermThenTerm) {
    struct Case {
        std::string_view term, colorterm, override;
        ColourDepth depth;
    };
    // An override that names a depth wins even when it lowers it, as 16 does over truecolor. A
    // value that is not understood, such as yes or many, is passed over and the next source
    // decides.
    const Case cases[] = {
        {"xterm", "", "", ColourDepth::Sixteen},
        {"linux", "", "", ColourDepth::Sixteen},
        {"xterm-256color", "", "", ColourDepth::Palette256},
        {"screen-256color", "", "", ColourDepth::Palette256},
        {"xterm", "truecolor", "", ColourDepth::TrueColour},
        {"xterm-256color", "24bit", "", ColourDepth::TrueColour},
        {"xterm-256color", "yes", "", ColourDepth::Palette256},
        {"xterm-256color", "truecolor", "16", ColourDepth::Sixteen},
        {"xterm", "", "256", ColourDepth::Palette256},
        {"linux", "", "24bit", ColourDepth::TrueColour},
        {"xterm-256color", "", "many", ColourDepth::Palette256},  // not a depth: the terminal's own
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourDepthFor(c.term, c.colorterm, c.override), c.depth)
            << c.term << " / " << c.colorterm << " / " << c.override;
}

// A cube entry is 16 + 36r + 6g + b, with levels from 0 to 5. Brown, 170 85 0, is nearest to 175
// 95 0, so 16 + 108 + 6 gives 130. Light grey, 170 in each part, is nearer to grey 168 than to the
// cube's 175, so it is 232 + 16 = 248.
TEST(ColourDepth, TakesTheNearestFixedColourOfThe256ForEachPcColour) {
    // Worked out by hand from the cube levels 0, 95, 135, 175, 215, 255 and the greys 8 + 10n.
    const std::array<std::uint8_t, 16> expected = {16, 19, 34, 37, 124, 127, 130, 248,
                                                   240, 63, 83, 87, 203, 207, 227, 231};
    for (std::size_t colour = 0; colour < 16; ++colour)
        EXPECT_EQ(int(kPalette256OfPcColour[colour]), int(expected[colour])) << "PC colour " << colour;
}

}  // namespace
}  // namespace tallyvox::platform::posix
