/*
 * Paints frames into a console window, writing just the span of rows that differs from what was
 * last written. present keeps the frame and draws it; takeResize draws the kept one again once the
 * window's size has changed. Both go through draw, which chooses between the picture and the
 * notice. shown_ and noticeShownFor_ remember which of the two the console holds, and drawing one
 * clears the memory of the other, so new rows are not compared with cells that have been
 * overwritten.
 */
#include "platform/windows/console/windows_display.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace tallyvox::platform::windows {

WindowsDisplay::WindowsDisplay(WindowsConsole& console) : console_(console) {
    // origin_ is read here and then in takeResize alone, so between size changes the picture stays
    // on the same buffer cells.
    if (console_.present()) origin_ = console_.windowOrigin();
}

void WindowsDisplay::present(const Frame& frame) {
    if (!console_.present()) return;
    last_ = frame;
    hasFrame_ = true;
    draw();
}

void WindowsDisplay::takeResize() {
    if (!console_.present()) return;
    const ConsoleSize size = console_.windowSize();
    if (size.columns == drawnFor_.columns && size.rows == drawnFor_.rows) return;
    // With shown_ kept, draw would skip the rows that did not change in the frame, though the
    // resize may have disturbed them or moved the window's corner.
    shown_.reset();
    noticeShownFor_.reset();
    // Has to come before draw, as writeRows and placeCursor count from origin_.
    origin_ = console_.windowOrigin();
    if (hasFrame_) draw();
}

void WindowsDisplay::draw() {
    const ConsoleSize size = console_.windowSize();
    drawnFor_ = size;
    if (tooSmall(size)) {
        drawNotice(size);
        return;
    }
    if (noticeShownFor_) {
        noticeShownFor_.reset();
        shown_.reset();
    }
    std::array<Row, kScreenRows> rows;
    for (int row = 0; row < kScreenRows; ++row)
        for (int column = 0; column < kScreenColumns; ++column)
            rows[std::size_t(row)][std::size_t(column)] = consoleCellOf(last_.cells[std::size_t(row)][std::size_t(column)]);
    // The changed rows, as one block from the first to the last of them.
    int first = 0;
    int last = kScreenRows - 1;
    // If rows 3 and 7 changed, first is 3 and last is 7, and the equal rows between them are
    // written too. With no change first runs to 25 while last stays 24, so nothing is written.
    // Without shown_ all rows go out.
    if (shown_) {
        while (first < kScreenRows && rows[std::size_t(first)] == (*shown_)[std::size_t(first)]) ++first;
        while (last >= first && rows[std::size_t(last)] == (*shown_)[std::size_t(last)]) --last;
    }
    if (first <= last) writeRows(first, last, rows);
    shown_ = rows;
    // Done even when no row changed, since a frame may differ in its cursor alone.
    placeCursor();
}

void WindowsDisplay::writeRows(int firstRow, int lastRow, const std::array<Row, kScreenRows>& rows) {
    std::vector<CHAR_INFO> block;
    block.reserve(std::size_t(lastRow - firstRow + 1) * kScreenColumns);
    for (int row = firstRow; row <= lastRow; ++row)
        for (const ConsoleCell& cell : rows[std::size_t(row)]) {
            CHAR_INFO info{};
            info.Char.UnicodeChar = wchar_t(cell.character);
            info.Attributes = cell.attribute;
            block.push_back(info);
        }
    // Both corners are inclusive: with the origin at column 0, row 10, rows 3 to 7 fill columns 0
    // to 79 of buffer rows 13 to 17.
    SMALL_RECT area{origin_.X, SHORT(origin_.Y + firstRow), SHORT(origin_.X + kScreenColumns - 1),
                    SHORT(origin_.Y + lastRow)};
    ::WriteConsoleOutputW(console_.output(), block.data(), COORD{kScreenColumns, SHORT(lastRow - firstRow + 1)},
                          COORD{0, 0}, &area);
}

void WindowsDisplay::placeCursor() {
    // The frame counts from 1 and the buffer from 0, so column 80 becomes offset 79. Values
    // outside the screen are brought to its edge.
    const COORD position{SHORT(origin_.X + std::clamp(last_.cursorColumn, 1, kScreenColumns) - 1),
                         SHORT(origin_.Y + std::clamp(last_.cursorRow, 1, kScreenRows) - 1)};
    // Starting from the cursor as found lets AsFound pass through unchanged and Hidden keep the
    // found size.
    CONSOLE_CURSOR_INFO cursor = console_.cursorAsFound();
    switch (last_.cursorShape) {
        case CursorShape::Hidden: cursor.bVisible = FALSE; break;
        case CursorShape::Underline: cursor = {kUnderlineCursorPercent, TRUE}; break;
        case CursorShape::HalfBlock: cursor = {kHalfBlockCursorPercent, TRUE}; break;
        case CursorShape::AsFound: break;
    }
    ::SetConsoleCursorInfo(console_.output(), &cursor);
    ::SetConsoleCursorPosition(console_.output(), position);
    console_.noteCursorPosition(position);
}

void WindowsDisplay::drawNotice(ConsoleSize size) {
    // takeResize clears noticeShownFor_, so this return is for frames presented while a small
    // window keeps its size.
    if (noticeShownFor_ && noticeShownFor_->columns == size.columns && noticeShownFor_->rows == size.rows) return;
    const COORD origin = console_.windowOrigin();
    DWORD written = 0;
    // The window cleared, the notice on its first row, the cursor after it.
    for (int row = 0; row < size.rows; ++row) {
        const COORD start{origin.X, SHORT(origin.Y + row)};
        ::FillConsoleOutputCharacterW(console_.output(), L' ', DWORD(size.columns), start, &written);
        ::FillConsoleOutputAttribute(console_.output(), 7, DWORD(size.columns), start, &written);
    }
    std::string notice = tooSmallNotice(size.columns, size.rows);
    // One column stays free for the cursor: 40 columns take at most 39 characters. The max keeps a
    // width of 0 from wrapping to a huge length.
    notice.resize(std::min<std::size_t>(notice.size(), std::size_t(std::max(size.columns - 1, 0))));
    const std::wstring text(notice.begin(), notice.end());
    ::WriteConsoleOutputCharacterW(console_.output(), text.data(), DWORD(text.size()), origin, &written);
    const CONSOLE_CURSOR_INFO visible{console_.cursorAsFound().dwSize, TRUE};
    ::SetConsoleCursorInfo(console_.output(), &visible);
    const COORD after{SHORT(origin.X + text.size()), origin.Y};
    ::SetConsoleCursorPosition(console_.output(), after);
    console_.noteCursorPosition(after);
    noticeShownFor_ = size;
    shown_.reset();
}

// The console's own warning sound, as a terminal's bell.
void WindowsDisplay::ringBell() {
    DWORD written = 0;
    ::WriteConsoleW(console_.output(), L"\a", 1, &written, nullptr);
}

}  // namespace tallyvox::platform::windows
