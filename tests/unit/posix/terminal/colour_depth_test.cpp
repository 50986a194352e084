/*
 * Checks how the terminal's colour depth is chosen and how the sixteen PC colours are fitted to
 * it. One table feeds the environment's signs and the terminal's own answer to the choice, another
 * feeds the raw answers to the parser that reads a depth out of them. The last two tests cover the
 * colour of a blank's foreground and the fixed palette entries.
 */
#include "platform/posix/terminal/colour_depth.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/table_cases.hpp"

namespace tallyvox::platform::posix {
namespace {

TEST(ColourDepth, IsChosenByTheFirstSignThatTells) {
    constexpr auto k16 = ColourDepth::Sixteen, k256 = ColourDepth::Palette256, k24 = ColourDepth::TrueColour;
    struct Case {
        std::string_view term, colorterm, override;
        std::optional<ColourDepth> answered;
        ColourDepth depth;
    };
    // The rows pin the order override, COLORTERM, the terminal's answer, TERM. With TERM
    // xterm-256color, COLORTERM truecolor and an answer of 256, COLORTERM wins and the depth is
    // 24-bit. Under screen both COLORTERM and the answer are passed over, so screen-256color stays
    // at 256 although 24-bit was answered; only the override lifts it.
    const Case cases[] = {
        {"xterm", "", "", std::nullopt, k16},
        {"linux", "", "", std::nullopt, k16},
        {"xterm-256color", "", "", std::nullopt, k256},
        {"xterm", "truecolor", "", std::nullopt, k24},
        {"xterm-256color", "24bit", "", std::nullopt, k24},
        {"xterm-256color", "yes", "", std::nullopt, k256},
        {"xterm-256color", "truecolor", "16", std::nullopt, k16},
        {"xterm", "", "256", std::nullopt, k256},
        {"linux", "", "24bit", std::nullopt, k24},
        {"xterm-256color", "", "many", std::nullopt, k256},  // not a depth: the terminal's own
        // GNU screen passes on no 24-bit colour, whatever the terminal around it has.
        {"screen", "truecolor", "", std::nullopt, k16},
        {"screen-256color", "truecolor", "", k24, k256},
        {"screen.xterm-256color", "", "", std::nullopt, k256},
        {"screen", "truecolor", "24bit", std::nullopt, k24},
        // The terminal's answer, after COLORTERM and before TERM.
        {"xterm", "", "", k24, k24},
        {"mlterm", "", "", k256, k256},
        {"xterm-256color", "", "", k24, k24},
        {"xterm-256color", "truecolor", "", k256, k24},
        {"tmux-256color", "", "", std::nullopt, k256},
    };
    testing::forEachCase(
        cases,
        [](std::ostream& input, const Case& c) {
            input << "TERM=" << c.term << " COLORTERM=" << c.colorterm << " override=" << c.override
                  << " answered=" << (c.answered ? std::to_string(int(*c.answered)) : "nothing");
        },
        [](const Case& c) {
            EXPECT_EQ(colourDepthFor(ColourSigns{c.term, c.colorterm, c.override, c.answered}), c.depth);
        });
}

TEST(ColourDepth, ReadsTheDepthFromTheSgrATerminalReadBack) {
    struct Case {
        std::string_view readBack;  // the body of DECRQSS m, as terminals sent it
        std::optional<ColourDepth> depth;
    };
    // A depth counts only if the colour comes back as 1, 2, 3, with colons or semicolons between
    // the numbers. The row ending in 30m begins just like the one ending in 3m, so a match on the
    // beginning alone would take it wrongly.
    const Case cases[] = {
        {"0;48:2::1:2:3m", ColourDepth::TrueColour},   // xterm
        {"48:2:1:2:3m", ColourDepth::TrueColour},      // kitty
        {"0;48;2;1;2;3m", ColourDepth::TrueColour},
        {"0;48;5;16m", ColourDepth::Palette256},       // mlterm: the nearest of the 256
        {"0m", std::nullopt},                          // the colour dropped
        {"0;48;2;1;2;30m", std::nullopt},              // another colour
        {"", std::nullopt},
    };
    testing::forEachCase(
        cases, [](std::ostream& input, const Case& c) { input << "read back \"" << c.readBack << '"'; },
        [](const Case& c) { EXPECT_EQ(depthOfSgrReadBack(c.readBack), c.depth); });
}

TEST(ColourDepth, SendsABlanksForegroundThatStandsOutOnItsBackground) {
    // All 256 pairs are tried, including those of equal colours, where the foreground can't be
    // kept.
    for (int background = 0; background < 16; ++background)
        for (int foreground = 0; foreground < 16; ++foreground) {
            const int sent = foregroundThatStandsOut(std::uint8_t(foreground), std::uint8_t(background));
            EXPECT_GE(contrastOf(sent, background), 4.5) << foreground << " on " << background;
            // A foreground with enough contrast must come back unchanged, so an answer of always
            // black or white would not pass.
            if (contrastOf(foreground, background) >= 4.5) {
                EXPECT_EQ(sent, foreground) << "kept as it is";
            }
        }
}

TEST(ColourDepth, TakesTheNearestFixedColourOfThe256ForEachPcColour) {
    // Worked out by hand from the cube levels 0, 95, 135, 175, 215, 255 and the greys 8 + 10n.
    const std::array<std::uint8_t, 16> expected = {16, 19, 34, 37, 124, 127, 130, 248,
                                                   240, 63, 83, 87, 203, 207, 227, 231};
    // Brown, 170 85 0, is nearest to the cube levels 175, 95 and 0, the steps 3, 1 and 0, hence 16
    // + 36 * 3 + 6 * 1 + 0 = 130. Light grey, 170 170 170, is nearer to the grey 168 than to the
    // cube's 175, hence 232 + 16 = 248.
    for (std::size_t colour = 0; colour < 16; ++colour)
        EXPECT_EQ(int(kPalette256OfPcColour[colour]), int(expected[colour])) << "PC colour " << colour;
}

}  // namespace
}  // namespace tallyvox::platform::posix
