#include "devices/line_stops.hpp"

#include <cstring>

#include "platform/lane_choice.hpp"

namespace tallyvox::devices {
namespace {

namespace bytes = platform::bytes;

void markPlain(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint64_t* marks) {
    bytes::markSetsPlain(data, firstChunk, endChunk, &marks, LineStops{});
}

void markPassPlain(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint8_t watched,
                   std::uint64_t* marks) {
    bytes::markSetsPlain(data, firstChunk, endChunk, &marks, passStopSet(watched));
}

#if defined(TALLYVOX_HAS_BASE_LANE)
void markOnBaseLane(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint64_t* marks) {
    bytes::markSetsBy<bytes::BaseLane>(data, firstChunk, endChunk, &marks, LineStops{});
}

void markPassOnBaseLane(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint8_t watched,
                        std::uint64_t* marks) {
    bytes::markSetsBy<bytes::BaseLane>(data, firstChunk, endChunk, &marks, passStopSet(watched));
}
// Where the byte before the first may be read, as before a channel's window.
void markPassOnBaseLaneWithByteBefore(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk,
                                      std::uint8_t watched, std::uint64_t* marks) {
    bytes::LaneMarks<bytes::BaseLane>::markSets(data, firstChunk, endChunk, &marks, passStopSet(watched));
}
constexpr LineStopMarker kBaseLineStops = markOnBaseLane;
constexpr PassStopMarker kBasePassStops = markPassOnBaseLane;
constexpr PassStopMarker kBasePassStopsWithByteBefore = markPassOnBaseLaneWithByteBefore;
#else
constexpr LineStopMarker kBaseLineStops = nullptr;
constexpr PassStopMarker kBasePassStops = nullptr;
constexpr PassStopMarker kBasePassStopsWithByteBefore = nullptr;
#endif

// The wide lane's pass stops look at the byte before each: the first chunk's
// first byte has none, and that chunk is marked the plain way.
void markPassOnWideLane(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint8_t watched,
                        std::uint64_t* marks) {
    if (firstChunk == 0 && endChunk > 0) {
        markPassPlain(data, 0, 1, watched, marks);
        firstChunk = 1;
    }
    wideLaneMarkers().passStops(data, firstChunk, endChunk, watched, marks);
}

bytes::LaneWays<LineStopMarker> lineStopWays() {
    return {markPlain, kBaseLineStops, wideLaneMarkers().lineStops};
}

bytes::LaneWays<PassStopMarker> passStopWays() {
    return {markPassPlain, kBasePassStops, wideLaneMarkers().passStops != nullptr ? markPassOnWideLane : nullptr};
}

// Marks the chunks of lent bytes that hold [from, size) with mark(data,
// firstChunk, endChunk, marks), a way that looks at no byte before the first
// chunk: the whole chunks where they lie, the last part of one from a copy
// behind the chunk before it, so that no byte after the last is read.
template <class Mark>
void markLent(const std::uint8_t* data, std::size_t from, std::size_t size, std::uint64_t* marks, Mark mark) {
    if (from >= size) return;
    const std::size_t firstChunk = from / kMarkChunkBytes, wholeChunks = size / kMarkChunkBytes;
    if (firstChunk < wholeChunks) mark(data, firstChunk, wholeChunks, marks);
    const std::size_t partBytes = size % kMarkChunkBytes;
    if (partBytes == 0) return;
    const std::size_t partStart = wholeChunks * kMarkChunkBytes;
    alignas(kMarkChunkBytes) std::uint8_t copy[2 * kMarkChunkBytes] = {};
    if (wholeChunks > 0) std::memcpy(copy, data + partStart - kMarkChunkBytes, kMarkChunkBytes);
    std::memcpy(copy + kMarkChunkBytes, data + partStart, partBytes);
    std::uint64_t copyMarks[2] = {};
    mark(copy, 1, 2, copyMarks);
    marks[wholeChunks] = copyMarks[1] & ((std::uint64_t{1} << partBytes) - 1);
}

}  // namespace

void markLentLineStops(const std::uint8_t* data, std::size_t from, std::size_t size, std::uint64_t* marks) {
    static const LineStopMarker mark = bytes::fastestWay(lineStopWays());
    markLent(data, from, size, marks, mark);
}

void markLentPassStops(const std::uint8_t* data, std::size_t from, std::size_t size, std::uint8_t watched,
                       std::uint64_t* marks) {
    // These ways mark the first chunk the plain way, with no byte before it.
    static const PassStopMarker mark = bytes::fastestWay(passStopWays());
    markLent(data, from, size, marks,
             [watched](const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk, std::uint64_t* into) {
                 mark(bytes, firstChunk, endChunk, watched, into);
             });
}

std::vector<LineStopMarking> availableLineStopMarkings() {
    std::vector<LineStopMarking> ways;
    for (const auto& way : bytes::waysThisMachineRuns(lineStopWays())) ways.push_back({way.name, way.way});
    return ways;
}

std::vector<PassStopMarking> availablePassStopMarkings() {
    std::vector<PassStopMarking> ways;
    for (const auto& way : bytes::waysThisMachineRuns(passStopWays())) ways.push_back({way.name, way.way});
    return ways;
}

void markPassStops(const std::uint8_t* data, std::size_t from, std::size_t to, std::uint8_t watched,
                   std::uint64_t* marks) {
    // The lanes look at the byte before the first themselves.
    static const PassStopMarker mark =
        bytes::fastestWay(bytes::LaneWays<PassStopMarker>{markPassPlain, kBasePassStopsWithByteBefore,
                                                          wideLaneMarkers().passStops});
    if (from >= to) return;
    mark(data, from / kMarkChunkBytes, (to + kMarkChunkBytes - 1) / kMarkChunkBytes, watched, marks);
}

void markLineStops(const std::uint8_t* data, std::size_t from, std::size_t to, std::uint64_t* marks) {
    static const LineStopMarker mark = bytes::fastestWay(lineStopWays());
    if (from >= to) return;
    mark(data, from / kMarkChunkBytes, (to + kMarkChunkBytes - 1) / kMarkChunkBytes, marks);
}

}  // namespace tallyvox::devices
