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

void markPassStopsOnWideLane(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk,
                             std::uint8_t watched, std::uint64_t* marks) {
    Marks::markSets(data, firstChunk, endChunk, &marks,
                    PassStopSet{{PassStops{}, platform::bytes::OneByte{watched}, {}}});
}

}  // namespace

WideLaneMarkers wideLaneMarkers() { return {markLineStopsOnWideLane, markPassStopsOnWideLane}; }
#else
WideLaneMarkers wideLaneMarkers() { return {nullptr, nullptr}; }
#endif

}  // namespace tallyvox::devices
