#include "platform/windows/console/console_cells.hpp"

#include "platform/code_page_437.hpp"

namespace tallyvox::platform::windows {

ConsoleCell consoleCellOf(Cell cell) {
    const char32_t character = cell.code == 0 ? U' ' : kCodePage437[cell.code];
    return ConsoleCell{char16_t(character), std::uint16_t(cell.colour & 0x7F)};
}

// 0x00BBGGRR: black, blue, green, cyan, red, magenta, brown, light grey, then the bright forms.
const std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA, 0x0055AA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

std::string tooSmallNotice(int columns, int rows) {
    return "TALLYVOX needs 80x25 or more; this window is " + std::to_string(columns) + "x" + std::to_string(rows) +
           ".";
}

}  // namespace tallyvox::platform::windows
