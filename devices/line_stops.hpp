// Marking the bytes that can end or change an unquoted item (carriage return,
// comma, line feed, byte 0 and the end mark 26) sixty-four at a time, so the
// item reader finds the end of an item without looking at its bytes one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tallyvox::devices {

inline constexpr std::size_t kMarkChunkBytes = 64;  // one 64-bit word of marks

// Sets marks[c], for every chunk c in [firstChunk, endChunk), to the stops of the
// bytes bytes[64c] to bytes[64c + 63]: bit i for byte 64c + i.
// Pre: the whole chunks may be read.
using LineStopMarker = void (*)(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                                std::uint64_t* marks);

struct LineStopMarking {
    const char* name;
    LineStopMarker mark;
};

// Every way of marking this machine can run, the plain byte-by-byte one first.
std::vector<LineStopMarking> availableLineStopMarkings();

// Marks the chunks that hold any byte of [from, to), by the fastest way this
// machine can run (chosen once). The bytes of those chunks outside the range are
// marked too; they are the window's own and are marked again when they are read.
void markLineStops(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::uint64_t* marks);

}  // namespace tallyvox::devices
