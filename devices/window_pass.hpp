// One pass over the bytes a window holds, for the item passing: the pass
// stops come from the window's marks a chunk at a time (sixty-four bytes in
// one word, marked on the fastest lane when their block was read), and each
// stop is looked at as the pass reaches it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/line_stop_sets.hpp"

namespace tallyvox::devices {

// What a pass over a window came to.
struct WindowPass {
    std::size_t position;  // where the reading goes on
    bool stopped;          // at the start of an item for the reader; else past every item the window ends
};

namespace window_pass {

constexpr bool isItemEnd(std::uint8_t byte) {
    return byte == kCommaByte || byte == kCarriageReturnByte || byte == kLineFeedByte;
}

// The start of the item that holds `at`, for items that began at `from`: just
// after the last item end before it. No byte 0, end mark or line feed of its
// own lies between (they are pass stops), so a line feed there is the second
// byte of a carriage return and line feed.
inline std::size_t startOfItemHolding(const std::uint8_t* window, std::size_t from, std::size_t at) {
    while (at > from && !isItemEnd(window[at - 1])) --at;
    return at;
}

// Every item that ends before the window's end is passed; the last may run
// on into the next block, and a carriage return last of all may have its line
// feed there.
inline WindowPass passedTheWindow(const std::uint8_t* window, std::size_t from, std::size_t fill) {
    std::size_t next = startOfItemHolding(window, from, fill);
    if (next == fill && fill > from && window[fill - 1] == kCarriageReturnByte)
        next = startOfItemHolding(window, from, fill - 1);
    return {next, false};
}

}  // namespace window_pass

// Passes over window[from, fill): every item up to the first that holds a
// pass stop (the watched byte, a quote, byte 0, the end mark or a line feed
// of its own), where it stops at the item's start for the reader. marks[c]
// holds the pass stops of chunk c. An item that holds the watched byte
// anywhere goes to the reader, which tells at once whether its value begins
// with what the caller looks for: looking closer here (the byte before, the
// prefix in place) was measured to cost more than it saves: 19 to 39
// instructions an entry on the benchmark's files.
// Pre: from <= fill; the marks of every chunk up to the one that holds
// fill - 1 are set.
inline WindowPass passOverWindow(const std::uint64_t* marks, const std::uint8_t* window, std::size_t from,
                                 std::size_t fill);

// The first pass stop in window[from, fill), or fill when there is none: the
// same stop passOverWindow stops at the item of.
// Pre: as passOverWindow's.
inline std::size_t firstPassStop(const std::uint64_t* marks, std::size_t from, std::size_t fill) {
    if (from >= fill) return fill;
    std::size_t chunk = from / kMarkChunkBytes;
    const std::size_t lastChunk = (fill - 1) / kMarkChunkBytes;
    std::uint64_t bits = marks[chunk] & (~std::uint64_t{0} << (from % kMarkChunkBytes));
    while (bits == 0) {
        if (chunk == lastChunk) return fill;
        bits = marks[++chunk];
    }
    const std::size_t stop = chunk * kMarkChunkBytes + static_cast<std::size_t>(__builtin_ctzll(bits));
    return stop < fill ? stop : fill;
}

inline WindowPass passOverWindow(const std::uint64_t* marks, const std::uint8_t* window, std::size_t from,
                                 std::size_t fill) {
    const std::size_t stop = firstPassStop(marks, from, fill);
    if (stop == fill) return window_pass::passedTheWindow(window, from, fill);
    return {window_pass::startOfItemHolding(window, from, stop), true};
}

}  // namespace tallyvox::devices
