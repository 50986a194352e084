// The console's texts on the screen: written into the cells by the writing
// rules and shown by the frame pacer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_scan.hpp"
#include "screen/cell_screen.hpp"
#include "screen/frame_pacer.hpp"

namespace tallyvox::screen {

class ScreenOutput {
public:
    ScreenOutput(CellScreen& cells, FramePacer& pacer, CellScreen::BellSink& bell)
        : cells_(cells), pacer_(pacer), bell_(bell) {}

    // One item, placed by the new-row test. A write that leaves every cell as
    // it was is no change: the searching text after every item read costs a
    // comparison and presents nothing.
    void writeText(std::string_view text) {
        if (isLastWriteAgain(text)) return noteWorkWithoutChange();
        writeIntoCells(text);
    }
    void endLine() {
        // Only a line end that scrolls changes the cells; the others move the cursor alone.
        const bool scrolls = cells_.row() >= kTextWindowBottomRow;
        cells_.lineFeed();
        if (scrolls) pacer_.changed(cells_.frame());
    }
    // The teletype path: characters keep the colours of their cells, and a
    // line end on row 25 scrolls the whole screen.
    void writeTeletype(std::string_view text);
    // Nothing waits to be handed on: the cells are shown by the pacer.
    void sendPending() {}

private:
    // The same plain text, from the same cell in the same colours, with no cell
    // changed since it was written last: it stands already, and not one cell
    // needs to be compared again.
    bool isLastWriteAgain(std::string_view text) const {
        // The cursor and the colours were most likely set just before: looked at last.
        return lastWrite_.changes == pacer_.changes() && lastWrite_.text.size() == text.size() &&
               platform::bytes::sameBytes(lastWrite_.text.data(), text.data(), text.size()) &&
               ((lastWrite_.row ^ cells_.row()) | (lastWrite_.column ^ cells_.column()) |
                (lastWrite_.colour ^ cells_.colour())) == 0;
    }
    // Work went on with nothing written: what was written before and not yet
    // presented is presented once its frame is due.
    void noteWorkWithoutChange() {
        if (pacer_.frameDueAfterWork()) pacer_.presentNow(cells_.frame());
    }
    void writeIntoCells(std::string_view text);

    CellScreen& cells_;
    FramePacer& pacer_;
    CellScreen::BellSink& bell_;

    // The last write of a plain text that fit its row: where it started and the
    // pacer's count of changes right after it. Kept only for such a text,
    // whose outcome the cursor, the colours and the cells it covers decide alone.
    struct LastWrite {
        std::string text;
        int row = 0;
        int column = 0;
        std::uint8_t colour = 0;
        std::uint64_t changes = ~std::uint64_t(0);
    } lastWrite_;
};

}  // namespace tallyvox::screen
