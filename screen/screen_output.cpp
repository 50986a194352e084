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
    return !text.empty() && column + int(text.size()) - 1 <= platform::kScreenColumns &&
           platform::bytes::lowestByte(bytes, text.size()) >= 32;
}

}  // namespace

void ScreenOutput::writeIntoCells(std::string_view text) {
    const int row = cells_.row(), column = cells_.column();
    if (cells_.writeText(text)) pacer_.changed(cells_.frame());
    else noteWorkWithoutChange();
    if (!isPlainOnOneRow(text, column)) {
        lastWrite_.changes = ~std::uint64_t(0);
        return;
    }
    lastWrite_.text.assign(text);
    lastWrite_.row = row;
    lastWrite_.column = column;
    lastWrite_.colour = cells_.colour();
    lastWrite_.changes = pacer_.changes();
}

void ScreenOutput::writeTeletype(std::string_view text) {
    platform::Frame& frame = cells_.frame();
    int row = cells_.row();
    int column = std::min(cells_.column(), int(platform::kScreenColumns));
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
                if (++column > platform::kScreenColumns) {
                    column = 1;
                    nextRow();
                }
                break;
        }
    }
    cells_.moveCursor(row, column);
    pacer_.changed(cells_.frame());
}

}  // namespace tallyvox::screen
