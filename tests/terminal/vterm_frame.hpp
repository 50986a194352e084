// A frame held against what libvterm shows after reading the renderer's bytes.
#pragma once

#include <vterm.h>

#include <string>
#include <utility>

#include "platform/platform.hpp"
#include "platform/posix/terminal/colour_depth.hpp"
#include "platform/code_page_437.hpp"
#include "platform/posix/terminal/sgr.hpp"

namespace tallyvox::testing {

// The form a colour reached the terminal in.
enum class ColourForm { Palette16, Palette256, Rgb, Other };

inline ColourForm formOf(const VTermColor& colour) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return ColourForm::Other;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx < 16 ? ColourForm::Palette16 : ColourForm::Palette256;
    if (VTERM_COLOR_IS_RGB(&colour)) return ColourForm::Rgb;
    return ColourForm::Other;
}

// The PC colour (0 to 15) a terminal colour stands for, in whichever form it
// came: a palette index of the 16 or of the 256, or the VGA colour itself; -1 for none.
inline int pcColourOf(const VTermColor& colour) {
    using namespace platform::posix;
    for (int pc = 0; pc < 16; ++pc) {
        switch (formOf(colour)) {
        case ColourForm::Palette16:
            if (colour.indexed.idx == ansiIndexOfPcColour(pc)) return pc;
            break;
        case ColourForm::Palette256:
            if (colour.indexed.idx == kPalette256OfPcColour[std::size_t(pc)]) return pc;
            break;
        case ColourForm::Rgb:
            if (Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue} == kVgaPalette[std::size_t(pc)]) return pc;
            break;
        case ColourForm::Other:
            return -1;
        }
    }
    return -1;
}

// True when a terminal cell shows the console's cell: its glyph in its colours
// (a full block in c on b as a blank in b on c), blinking when it blinks.
inline bool cellShows(const VTermScreenCell& shown, platform::Cell wanted, bool anyDigit = false) {
    using namespace platform::posix;
    constexpr std::uint8_t kFullBlock = 219;
    const bool block = wanted.code == kFullBlock;
    const char32_t wantedGlyph = block ? U' ' : platform::kCodePage437[wanted.code];
    const char32_t shownGlyph = shown.chars[0] == 0 ? U' ' : char32_t(shown.chars[0]);
    const auto isDigit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    const bool glyphsAgree = wantedGlyph == shownGlyph || (anyDigit && isDigit(wantedGlyph) && isDigit(shownGlyph));
    int foreground = wanted.colour & 15;
    int background = (wanted.colour >> 4) & 7;
    if (block) std::swap(foreground, background);
    // A blank's foreground is the cursor's colour alone: one that stands out on it.
    if (block || isBlankGlyph(wanted.code))
        foreground = foregroundThatStandsOut(std::uint8_t(foreground), std::uint8_t(background));
    return glyphsAgree && pcColourOf(shown.bg) == background && pcColourOf(shown.fg) == foreground &&
           bool(shown.attrs.blink) == blinks(wanted.colour) && !shown.attrs.bold;
}

// The first cell of the top-left 80x25 where the terminal and the frame
// differ (glyph, colours, blink), as "row R column C", or "".
inline std::string firstDifference(VTermScreen* screen, const platform::Frame& frame) {
    using namespace platform;
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            VTermScreenCell shown{};
            vterm_screen_get_cell(screen, VTermPos{row, column}, &shown);
            if (!cellShows(shown, frame.cells[std::size_t(row)][std::size_t(column)]))
                return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
        }
    }
    return "";
}

}  // namespace tallyvox::testing
