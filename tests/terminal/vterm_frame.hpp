// A frame held against what libvterm shows after reading the renderer's bytes.
#pragma once

#include <vterm.h>

#include <string>

#include "platform/platform.hpp"
#include "platform/posix/text/code_page_437.hpp"
#include "platform/posix/terminal/sgr.hpp"

namespace tallyvox::testing {

// The first cell of the top-left 80x25 where the terminal and the frame
// differ (glyph, colours, blink), as "row R column C", or "".
inline std::string firstDifference(VTermScreen* screen, const platform::Frame& frame) {
    using namespace platform;
    using namespace platform::posix;
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            VTermScreenCell shown{};
            vterm_screen_get_cell(screen, VTermPos{row, column}, &shown);
            const Cell wanted = frame.cells[std::size_t(row)][std::size_t(column)];
            const bool same = char32_t(shown.chars[0]) == kCodePage437[wanted.code] &&
                              VTERM_COLOR_IS_INDEXED(&shown.fg) && VTERM_COLOR_IS_INDEXED(&shown.bg) &&
                              shown.fg.indexed.idx == kAnsiOfPcColour[wanted.colour & 7] + (wanted.colour & 8) &&
                              shown.bg.indexed.idx == kAnsiOfPcColour[(wanted.colour >> 4) & 7] &&
                              bool(shown.attrs.blink) == blinks(wanted.colour);
            if (!same) return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
        }
    }
    return "";
}

}  // namespace tallyvox::testing
