#include "devices/item_passing.hpp"

#include "devices/window_pass.hpp"
#include "platform/byte_scan.hpp"

namespace tallyvox::devices {

void passOverItemsAhead(CharacterReader& reader) {
    AnswerFile& file = reader.file();
    while (file.hasData()) {
        // A lent piece is passed a window's length at a time: an item with no
        // end in that length is left to the reader, which tells whether it is
        // too long, as it is when it outgrows the window.
        const std::size_t from = file.position(), reach = file.reach();
        const WindowPass pass = passOverWindow(file.passStops(), file.window(), from, reach);
        file.moveTo(pass.position);
        if (pass.stopped) return;
        if (reach < file.fill()) {
            if (pass.position == from) return;
            continue;
        }
        if (!reader.hasRoomForNextBlock() || !reader.readNextBlock()) return;
    }
}

// Every item passed over ends with a comma or a carriage return (and its line
// feed): the pass stops at every other byte that can end or change an item.
using CountedItemEnds = platform::bytes::StopSet<kCommaByte, kCarriageReturnByte>;

// Where passOverWindow goes on, found a lane at a time: just after the last
// item end before the first pass stop (or before the window's end, where a
// carriage return last of all may have its line feed in the next block). The
// items passed are then counted in the bytes passed.
std::uint64_t passOverItemsOfWindow(CharacterReader& reader) {
    AnswerFile& file = reader.file();
    if (!file.hasData()) return 0;  // as passOverItemsAhead: the last bytes are for the reader
    const std::uint8_t* const window = file.window();
    // A window's length at a time in a lent piece, as passOverItemsAhead.
    const std::size_t from = file.position(), fill = file.reach();
    std::size_t limit = firstPassStop(file.passStops(), from, fill);
    if (limit == fill && fill > from && window[fill - 1] == kCarriageReturnByte) --limit;
    const std::size_t lastEnd = platform::bytes::findLastOf(ItemEnds{}, window + from, limit - from, from);
    if (lastEnd == limit - from) return 0;  // no item ends before the stop: the reader takes it from here
    const std::size_t next = from + lastEnd + 1;
    file.moveTo(next);
    return platform::bytes::countOfInRoom(CountedItemEnds{}, window + from, next - from, file.readableBytes() - from);
}

}  // namespace tallyvox::devices
