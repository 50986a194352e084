/*
 * Puts console texts into the cells by two paths and tells the pacer of changes. The item path
 * lets the cell screen place the text, then keeps a plain one-row text with its start and change
 * count, so that writeText can skip an identical repeat. The teletype path edits the frame
 * directly and hands its cursor back at the end.
 */
#include "screen/screen_output.hpp"

#include <algorithm>

#include "platform/byte_scan.hpp"

namespace tallyvox::screen {
namespace {

constexpr int kLastRow = platform::kScreenRows;

// A text with no code below 32 (no control code) that fits the row from the
// given column: no new-row move, no wrap, no scroll.
bool isPlainOnOneRow(std::string_view text, int column) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // From column 73, 8 characters end at 80 and fit; 9 do not.
    return !text.empty() && column + int(text.size()) - 1 <= platform::kScreenColumns &&
           platform::bytes::lowestByte(bytes, text.size()) >= 32;
}

}  // namespace

void ScreenOutput::writeIntoCells(std::string_view text, CellScreen& cells, FramePacer& pacer) {
    const int column = cells.column();
    // Taken before the write, which moves the cursor.
    const std::uint64_t start = startOf(cells, text.size());
    if (cells.writeText(text)) pacer.changed(cells.frame());
    else noteWorkWithoutChange(cells, pacer);
    if (!isPlainOnOneRow(text, column)) {
        // Drops the kept text, so the next write takes the full path.
        lastWrite_.changes = ~std::uint64_t(0);
        return;
    }
    std::copy(text.begin(), text.end(), lastWrite_.text.begin());  // it fits: no more than the row's 80
    lastWrite_.start = start;
    lastWrite_.changes = pacer.changes();
}

void ScreenOutput::writeTeletype(std::string_view text, CellScreen& cells, FramePacer& pacer) {
    platform::Frame& frame = cells.frame();
    int row = cells.row();
    // The column can be 81 after a full row; 80 keeps the cell index inside the row.
    int column = std::min(cells.column(), int(platform::kScreenColumns));
    const auto nextRow = [&] {
        if (row < kLastRow) {
            ++row;
            return;
        }
        // The teletype scrolls the whole screen, row 25 included.
        const std::uint8_t fill = frame.cells[row - 1][column - 1].colour;
        std::move(frame.cells.begin() + 1, frame.cells.end(), frame.cells.begin());
        frame.cells.back().fill(platform::Cell{32, fill});
    };
    for (const char character : text) {
        switch (std::uint8_t(character)) {
            case 7: bell_.bell(); break;
            case 8:
                if (column > 1) --column;
                break;
            case 10: nextRow(); break;
            case 13: column = 1; break;
            default:
                frame.cells[row - 1][column - 1].code = std::uint8_t(character);
                // Column 80 wraps at once, so a character at (25, 80) already scrolls.
                if (++column > platform::kScreenColumns) {
                    column = 1;
                    nextRow();
                }
                break;
        }
    }
    cells.moveCursor(row, column);
    pacer.changed(cells.frame());
}

}  // namespace tallyvox::screen
