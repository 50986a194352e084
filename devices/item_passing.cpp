#include "devices/item_passing.hpp"

#include "devices/line_stops.hpp"

namespace tallyvox::devices {
namespace {

// The start of the item that holds window index `at`, for items that began at
// `from`: just after the last item end before it. No byte 0 or end mark lies
// between (they are pass stops), and a carriage return directly followed by a
// line feed is not the last item end before anything past the line feed.
std::size_t startOfItemHolding(const AnswerFile& file, std::size_t from, std::size_t at) {
    if (at == from || ItemEnds::holds(file.window[at - 1])) return at;  // most often: an F first in its item
    const std::size_t end = platform::bytes::findLastOf(ItemEnds{}, file.window.data() + from, at - from, from);
    return end == at - from ? from : from + end + 1;
}

}  // namespace

void passOverItemsWithoutWatchedByte(CharacterReader& reader) {
    AnswerFile& file = reader.file();
    while (file.hasData) {
        const std::size_t from = file.position;
        const std::size_t fill = file.fill;
        const std::size_t passStop = nextMarked(file.passStops, from, fill);
        if (passStop < fill) {
            file.position = std::uint32_t(startOfItemHolding(file, from, passStop));
            return;
        }
        // Every item that ends before the window's end is passed; the last may
        // run on into the next block, and a carriage return last of all may
        // have its line feed there.
        std::size_t next = startOfItemHolding(file, from, fill);
        if (next == fill && fill > from && file.window[fill - 1] == kCarriageReturnByte)
            next = startOfItemHolding(file, from, fill - 1);
        file.position = std::uint32_t(next);
        if (!reader.hasRoomForNextBlock() || !reader.readNextBlock()) return;
    }
}

}  // namespace tallyvox::devices
