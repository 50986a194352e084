#include "devices/line_stops.hpp"


namespace tallyvox::devices {
namespace {

namespace bytes = platform::bytes;

void markPlain(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint64_t* marks) {
    bytes::markStopsPlain(LineStops{}, data, firstChunk, endChunk, marks);
}

#if defined(TALLYVOX_X86) && defined(__SSE2__)
void markSse2(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint64_t* marks) {
    bytes::markStopsSse2(LineStops{}, data, firstChunk, endChunk, marks);
}
#endif

#if defined(TALLYVOX_X86)
__attribute__((target("avx2"))) void markAvx2(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk,
                                              std::uint64_t* marks) {
    bytes::markStopsAvx2(LineStops{}, data, firstChunk, endChunk, marks);
}
#endif

#if defined(TALLYVOX_NEON)
void markNeon(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint64_t* marks) {
    bytes::markStopsNeon(LineStops{}, data, firstChunk, endChunk, marks);
}
#endif

LineStopMarker fastestMarker() {
    const std::vector<LineStopMarking> ways = availableLineStopMarkings();
    return ways.back().mark;
}

// The pass stops as one set: a line feed counts where it is not the second
// byte of a carriage return and line feed.
using PassStopSet = bytes::AnyOf<PassStops, bytes::OneByte, bytes::NotAfter<kLineFeedByte, kCarriageReturnByte>>;
PassStopSet passStopSet(std::uint8_t watched) { return PassStopSet{{PassStops{}, bytes::OneByte{watched}, {}}}; }

void markPassPlain(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint8_t watched,
                   std::uint64_t* marks) {
    bytes::markSetsPlain(data, firstChunk, endChunk, &marks, passStopSet(watched));
}

#if defined(TALLYVOX_X86) && defined(__SSE2__)
void markPassSse2(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint8_t watched,
                  std::uint64_t* marks) {
    bytes::markSetsSse2(data, firstChunk, endChunk, &marks, passStopSet(watched));
}
#endif

#if defined(TALLYVOX_X86)
__attribute__((target("avx2"))) void markPassAvx2(const std::uint8_t* data, std::size_t firstChunk,
                                                  std::size_t endChunk, std::uint8_t watched, std::uint64_t* marks) {
    bytes::markSetsAvx2(data, firstChunk, endChunk, &marks, passStopSet(watched));
}
#endif

#if defined(TALLYVOX_NEON)
void markPassNeon(const std::uint8_t* data, std::size_t firstChunk, std::size_t endChunk, std::uint8_t watched,
                  std::uint64_t* marks) {
    bytes::markSetsNeon(data, firstChunk, endChunk, &marks, passStopSet(watched));
}
#endif

PassStopMarker fastestPassStopMarker() {
    const std::vector<PassStopMarking> ways = availablePassStopMarkings();
    return ways.back().mark;
}

}  // namespace

std::vector<LineStopMarking> availableLineStopMarkings() {
    std::vector<LineStopMarking> ways{{"plain", markPlain}};
#if defined(TALLYVOX_NEON)
    ways.push_back({"neon", markNeon});
#endif
#if defined(TALLYVOX_X86) && defined(__SSE2__)
    ways.push_back({"sse2", markSse2});
#endif
    if (bytes::hasAvx2()) {
#if defined(TALLYVOX_X86)
        ways.push_back({"avx2", markAvx2});
#endif
    }
    return ways;
}

std::vector<PassStopMarking> availablePassStopMarkings() {
    std::vector<PassStopMarking> ways{{"plain", markPassPlain}};
#if defined(TALLYVOX_NEON)
    ways.push_back({"neon", markPassNeon});
#endif
#if defined(TALLYVOX_X86) && defined(__SSE2__)
    ways.push_back({"sse2", markPassSse2});
#endif
    if (bytes::hasAvx2()) {
#if defined(TALLYVOX_X86)
        ways.push_back({"avx2", markPassAvx2});
#endif
    }
    return ways;
}

void markPassStops(const std::uint8_t* data, std::size_t from, std::size_t to, std::uint8_t watched,
                   std::uint64_t* marks) {
    static const PassStopMarker mark = fastestPassStopMarker();
    if (from >= to) return;
    mark(data, from / kMarkChunkBytes, (to + kMarkChunkBytes - 1) / kMarkChunkBytes, watched, marks);
}

void markLineStops(const std::uint8_t* data, std::size_t from, std::size_t to, std::uint64_t* marks) {
    static const LineStopMarker mark = fastestMarker();
    if (from >= to) return;
    mark(data, from / kMarkChunkBytes, (to + kMarkChunkBytes - 1) / kMarkChunkBytes, marks);
}

}  // namespace tallyvox::devices
