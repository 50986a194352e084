// The line entry's echo on the cells. The screen cursor moves only by stepping
// back one cell or by writing characters with the cell writer, so the echo
// follows the entry across row ends and a scrolling text window without ever
// knowing where the entry started. When both standard streams are redirected
// nothing is echoed, and every call does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/cell_screen.hpp"

namespace tallyvox::screen {

class EntryEcho {
public:
    EntryEcho(CellScreen& cells, bool enabled) : cells_(cells), enabled_(enabled) {}

    // Steps the cursor back this many cells (from column 1 to column 80 of the row above).
    void stepBack(std::size_t count);
    // Writes the characters with the cell writer; control codes show as their glyphs.
    void write(std::string_view characters);
    // Writes this many blanks and steps back over them.
    void blankAhead(std::size_t count);
    // A cursor left past the end of a row shows on column 1 of the next row:
    // the character that belongs there is written and the cursor stepped back onto it.
    void settle(std::uint8_t characterAtCursor);
    // A line end: column 1 of the next row, or the text window scrolls on row 24.
    void lineEnd();
    // A message at the cursor in the colours in force.
    void writeMessage(std::string_view message);

private:
    CellScreen& cells_;
    bool enabled_;
};

}  // namespace tallyvox::screen
