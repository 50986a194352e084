// The characters of a row of the screen, columns first..last (both counted
// from 1), as the code page bytes the cells hold: of a presented frame, or of
// the console's cells before they are presented.
#pragma once

#include <string>

#include "platform/platform.hpp"
#include "screen/cell_screen.hpp"

namespace tallyvox::testing {

inline std::string rowText(const platform::Frame& frame, int row, int first = 1, int last = platform::kScreenColumns) {
    std::string text;
    for (int column = first; column <= last; ++column) text += char(frame.cells[row - 1][column - 1].code);
    return text;
}

inline std::string rowText(const screen::CellScreen& cells, int row, int first = 1,
                           int last = platform::kScreenColumns) {
    std::string text;
    for (int column = first; column <= last; ++column) text += char(cells.cell(row, column).code);
    return text;
}

}  // namespace tallyvox::testing
