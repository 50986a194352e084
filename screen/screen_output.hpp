// The console's texts on the screen: written into the cells by the writing
// rules and shown by the frame pacer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/byte_scan.hpp"
#include "screen/cell_screen.hpp"
#include "screen/frame_pacer.hpp"

namespace tallyvox::screen {

// The cells and the pacer are the console's, handed in with every call (see
// TextConsole): the output keeps only what it needs to tell a write that
// changes nothing.
class ScreenOutput {
public:
    explicit ScreenOutput(CellScreen::BellSink& bell) : bell_(bell) {}

    // One item, placed by the new-row test. A write that leaves every cell as
    // it was is no change: the searching text after every item read costs a
    // comparison and presents nothing.
    void writeText(std::string_view text, CellScreen& cells, FramePacer& pacer) {
        if (!isLastWriteAgain(text, cells, pacer)) return writeIntoCells(text, cells, pacer);
        // The text stands already: the cursor moves past it, as after any write.
        cells.moveCursor(cells.row(), cells.column() + int(text.size()));
        noteWorkWithoutChange(cells, pacer);
    }
    void endLine(CellScreen& cells, FramePacer& pacer) {
        // Only a line end that scrolls changes the cells; the others move the cursor alone.
        const bool scrolls = cells.row() >= kTextWindowBottomRow;
        cells.lineFeed();
        if (scrolls) pacer.changed(cells.frame());
    }
    // The text and a line end `times` over, from the cursor, as that many calls
    // of writeText and endLine would write them, when the text stands there
    // already and the line end does not scroll: then each is work without
    // change, told to the pacer at once, and the answer is true. Otherwise
    // nothing is done, and the answer is false.
    bool writeLineAgain(std::string_view text, std::uint64_t times, CellScreen& cells, FramePacer& pacer) {
        if (cells.row() >= kTextWindowBottomRow || !isLastWriteAgain(text, cells, pacer)) return false;
        cells.moveCursor(cells.row(), cells.column() + int(text.size()));
        pacer.workWithoutChange(times, cells.frame());
        cells.lineFeed();
        return true;
    }
    // The teletype path: characters keep the colours of their cells, and a
    // line end on row 25 scrolls the whole screen.
    void writeTeletype(std::string_view text, CellScreen& cells, FramePacer& pacer);

private:
    // Where and how a text starts, as one word: the cursor, the colours in
    // force and the text's length, so that all of it is compared at once. Row
    // (1 to 25) and column (1 to 81) fit a byte each, the colour is a byte, and
    // the length has the other 40 bits: a text whose word matches is exactly
    // as long as the one kept, so comparing its bytes reads only the kept ones.
    static std::uint64_t startOf(const CellScreen& cells, std::size_t length) {
        return std::uint64_t(std::uint8_t(cells.row())) | std::uint64_t(std::uint8_t(cells.column())) << 8 |
               std::uint64_t(cells.colour()) << 16 | std::uint64_t(length) << 24;
    }
    // The same plain text, from the same cell in the same colours, with no cell
    // changed since it was written last: it stands already, and not one cell
    // needs to be compared again.
    bool isLastWriteAgain(std::string_view text, const CellScreen& cells, const FramePacer& pacer) const {
        return lastWrite_.changes == pacer.changes() && lastWrite_.start == startOf(cells, text.size()) &&
               platform::bytes::sameBytes(lastWrite_.text.data(), text.data(), text.size());
    }
    // Work went on with nothing written: what was written before and not yet
    // presented is presented once its frame is due.
    static void noteWorkWithoutChange(CellScreen& cells, FramePacer& pacer) {
        if (pacer.frameDueAfterWork()) pacer.presentNow(cells.frame());
    }
    void writeIntoCells(std::string_view text, CellScreen& cells, FramePacer& pacer);

    CellScreen::BellSink& bell_;

    // The last write of a plain text that fit its row: where it started, in
    // which colours, how long it was, and the pacer's count of changes right
    // after it. Kept only for such a text, whose outcome the cursor, the
    // colours and the cells it covers decide alone. The text is kept in place
    // (it fits a row), so a write copies it without allocating and the
    // comparison reads it without following a pointer.
    struct LastWrite {
        std::array<char, platform::kScreenColumns> text{};
        std::uint64_t start = 0;  // never a text's start: no row 0
        std::uint64_t changes = ~std::uint64_t(0);
    } lastWrite_;
};

}  // namespace tallyvox::screen
