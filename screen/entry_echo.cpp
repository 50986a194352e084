/*
 * Turns the entry's edits into cursor steps and glyph writes on the shared cells, testing the
 * enabled flag before a cell or the cursor is touched.
 */
#include "screen/entry_echo.hpp"

namespace tallyvox::screen {

void EntryEcho::stepBack(std::size_t count) {
    if (!enabled_) return;
    for (std::size_t i = 0; i < count; ++i) cells_.stepBack();
}

void EntryEcho::write(std::string_view characters) {
    if (!enabled_) return;
    for (const char character : characters) cells_.putGlyph(std::uint8_t(character));
}

void EntryEcho::blankAhead(std::size_t count) {
    if (!enabled_) return;
    for (std::size_t i = 0; i < count; ++i) cells_.putGlyph(' ');
    stepBack(count);
}

void EntryEcho::settle(std::uint8_t characterAtCursor) {
    if (!enabled_ || cells_.column() != kPastEndColumn) return;
    cells_.putGlyph(characterAtCursor);  // makes the deferred wrap first, scrolling on row 24
    // After the wrap the write left the cursor in column 2, so one step back suffices.
    cells_.stepBack();
}

void EntryEcho::lineEnd() {
    if (enabled_) cells_.lineFeed();
}

void EntryEcho::writeMessage(std::string_view message) {
    if (enabled_) cells_.writeText(message);
}

}  // namespace tallyvox::screen
