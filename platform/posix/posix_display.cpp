/*
 * Builds one string of escape sequences for the whole frame and hands it to the terminal in a
 * single write. The cursor is moved to the start of each row, so nothing depends on the terminal
 * wrapping lines; the frame's own cursor is placed last.
 */
#include "platform/posix/posix_display.hpp"

#include <string>

namespace tallyvox::platform::posix {
namespace {

// PC colour numbers in the order of the ANSI colours.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendGlyph(std::string& out, std::uint8_t code) {
    if (code >= 32 && code < 127) out += char(code);
    else out += ' ';
}

}  // namespace

void PosixDisplay::present(const Frame& frame) {
    if (!terminal_.present()) return;
    std::string out = "\x1b[H";  // cursor home
    for (int row = 0; row < kScreenRows; ++row) {
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        for (const Cell& cell : frame.cells[row]) {
            const int foreground = cell.colour & 15, background = (cell.colour >> 4) & 7;
            // The leading 0 clears the blink and colours of the cell before. Colour 0x1E has
            // foreground 14 and background 1, which gives 93 and 44.
            out += "\x1b[0;" + std::to_string((foreground >= 8 ? 90 : 30) + kAnsiOfPc[foreground & 7]) + ";" +
                   std::to_string(40 + kAnsiOfPc[background]) + ((cell.colour & 128) ? ";5m" : "m");
            appendGlyph(out, cell.code);
        }
    }
    out += "\x1b[0m\x1b[" + std::to_string(frame.cursorRow) + ";" + std::to_string(frame.cursorColumn) + "H";
    out += frame.cursorShape == CursorShape::Hidden ? "\x1b[?25l" : "\x1b[?25h";
    terminal_.write(out);
}

void PosixDisplay::ringBell() { terminal_.write("\a"); }

}  // namespace tallyvox::platform::posix
