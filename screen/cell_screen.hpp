// The 25x80 cells and the cursor, with the writing rules: the cell writer, the
// deferred wrap past column 80, the line feed that scrolls rows 1 to 24 only,
// the new-row test, the control codes and the tab stops. No checks of
// arguments here: the console checks them first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace tallyvox::screen {

inline constexpr int kTextWindowBottomRow = 24;  // row 25 lies outside the text window
inline constexpr int kPastEndColumn = 81;        // the state after a write that filled column 80

// Forms the colour byte of a colour pair: foreground 16 and up blinks, background 8 and up shows as b - 8.
constexpr std::uint8_t colourByte(int foreground, int background) {
    return static_cast<std::uint8_t>((background % 8) * 16 + foreground % 16 + (foreground >= 16 ? 128 : 0));
}
static_assert(colourByte(7, 0) == 7);
static_assert(colourByte(31, 0) == 0x8F);
static_assert(colourByte(2, 12) == 0x42);

class CellScreen {
public:
    // Something for the code 7 of a written text.
    class BellSink {
    public:
        virtual ~BellSink() = default;
        virtual void bell() = 0;
    };

    explicit CellScreen(BellSink& bell);

    void clear();
    void moveCursor(int row, int column) {
        row_ = row;
        column_ = column;
    }
    void setColour(std::uint8_t colour) { colour_ = colour; }
    std::uint8_t colour() const { return colour_; }

    // One item: the new-row test, then every character by the cell writer or
    // its control action. False when no cell changed: the same characters in
    // the same colours where they stood already.
    bool writeText(std::string_view text);
    // Stores one character as a glyph at the cursor (making the deferred wrap first).
    void putGlyph(std::uint8_t code);
    void lineFeed() {
        if (row_ >= kTextWindowBottomRow) return scrollingLineFeed();
        ++row_;
        column_ = 1;
    }
    // Steps the cursor back one cell: from column 1 to column 80 of the row above.
    void stepBack();
    // Fills row 25 from the given codes (80 of them) in the colours in force; the cursor stays.
    void fillBottomRow(std::string_view codes80);
    // What every clear (the console's and code 12's) puts on row 25: the given
    // 80 codes, or blanks when empty.
    void setClearedBottomRow(std::string_view codes80) { clearedBottomRow_ = codes80; }

    int row() const { return row_; }
    int column() const { return column_; }  // 1 to 81
    const platform::Cell& cell(int row, int column) const { return frame_.cells[row - 1][column - 1]; }
    platform::Cell& cell(int row, int column) { return frame_.cells[row - 1][column - 1]; }

    // The frame to present: the cells and the cursor (shown in column 80 when past the end).
    platform::Frame& frame();
    void setCursorShape(platform::CursorShape shape) { frame_.cursorShape = shape; }

private:
    void scrollTextWindow();
    void scrollingLineFeed();
    void blankRow(int row);
    void putControl(std::uint8_t code);

    BellSink& bell_;
    platform::Frame frame_;
    int row_ = 1;
    int column_ = 1;
    std::uint8_t colour_ = 7;
    std::string clearedBottomRow_;
};

}  // namespace tallyvox::screen
