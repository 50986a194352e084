// The line stops and the pass stops marked on the wide lane. The build gives
// this file alone the wide lane's instructions (see CMakeLists.txt), so it
// holds nothing else: whatever it shares with the rest of the program could
// otherwise run on a processor without them.
#include "devices/line_stop_sets.hpp"

namespace tallyvox::devices {

#if defined(TALLYVOX_HAS_WIDE_LANE)
namespace {

using Marks = platform::bytes::LaneMarks<platform::bytes::WideLane>;

void markLineStopsOnWideLane(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk,
                             std::uint64_t* marks) {
    Marks::markSets(data, firstChunk, endChunk, &marks, LineStops{});
}

// The pass stops' five bytes in one look-up: the table of the quote, byte 0,
// the end mark and the watched byte, where their low four bits all differ.
bool tablePassStops(std::uint8_t watched, platform::bytes::ByLowBits& table) {
    for (std::uint8_t& entry : table.entries) entry = 0x80;
    for (const std::uint8_t byte : {kQuoteByte, kNulByte, kEndMark, watched}) {
        if (byte >= 0x80 || (table.entries[byte % 16] != 0x80 && table.entries[byte % 16] != byte)) return false;
        table.entries[byte % 16] = byte;
    }
    return true;
}

// One look-up for the five bytes: the pass stops of 100 MiB of answers took
// 37.8 M instructions so (callgrind), against 54.1 M with a compare each.
void markPassStopsOnWideLane(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk,
                             std::uint8_t watched, std::uint64_t* marks) {
    if (platform::bytes::ByLowBits table; tablePassStops(watched, table))
        Marks::markSets(data, firstChunk, endChunk, &marks, TabledPassStopSet{{table, {}}});
    else
        Marks::markSets(data, firstChunk, endChunk, &marks,
                        PassStopSet{{PassStops{}, platform::bytes::OneByte{watched}, {}}});
}

}  // namespace

WideLaneMarkers wideLaneMarkers() { return {markLineStopsOnWideLane, markPassStopsOnWideLane}; }
#else
WideLaneMarkers wideLaneMarkers() { return {nullptr, nullptr}; }
#endif

}  // namespace tallyvox::devices
