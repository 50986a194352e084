// One pass over the bytes a window holds, for the item passing: the pass
// stops come from the window's marks a chunk at a time (sixty-four bytes in
// one word, marked on the fastest lane when their block was read), and each
// stop is looked at as the pass reaches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// Where the value of an item that starts at `start` begins: after its blanks,
// then its blanks and tabs. Pre: no quote lies between.
inline std::size_t valueStart(const std::uint8_t* window, std::size_t start, std::size_t limit) {
    while (start < limit && window[start] == kBlankByte) ++start;
    while (start < limit && (window[start] == kBlankByte || window[start] == kTabByte)) ++start;
    return start;
}

// Whether the window's bytes at `at` begin with the prefix, or cannot tell
// yet (the prefix runs past the fill): the reader is asked in both cases.
inline bool mayBeginWith(const std::uint8_t* window, std::size_t at, std::size_t fill, const std::uint8_t* prefix,
                         std::size_t prefixBytes) {
    if (at + prefixBytes > fill) return true;
    std::size_t same = 0;
    if (prefixBytes >= 4) {  // most of a prefix like "From:" as one word, with no call
        std::uint32_t head = 0, wanted = 0;
        std::memcpy(&head, window + at, sizeof head);
        std::memcpy(&wanted, prefix, sizeof wanted);
        if (head != wanted) return false;
        same = 4;
    }
    for (; same < prefixBytes; ++same)
        if (window[at + same] != prefix[same]) return false;
    return true;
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

// Passes over window[from, fill): the items whose values do not begin with
// the prefix, up to the first stop that is the reader's: an item whose value
// may begin with it, or one that holds a quote, byte 0, the end mark or a line
// feed of its own. marks[c] holds the pass stops of chunk c (the prefix's
// first byte among them).
// Pre: from <= fill; the marks of every chunk up to the one that holds
// fill - 1 are set.
inline WindowPass passOverWindow(const std::uint64_t* marks, const std::uint8_t* window, std::size_t from,
                                 std::size_t fill, std::string_view prefix) {
    using namespace window_pass;
    const auto* prefixBytes = reinterpret_cast<const std::uint8_t*>(prefix.data());
    if (from >= fill) return passedTheWindow(window, from, fill);
    std::size_t chunk = from / kMarkChunkBytes;
    const std::size_t lastChunk = (fill - 1) / kMarkChunkBytes;
    std::uint64_t bits = marks[chunk] & (~std::uint64_t{0} << (from % kMarkChunkBytes));
    for (;;) {
        while (bits == 0) {
            if (chunk == lastChunk) return passedTheWindow(window, from, fill);
            bits = marks[++chunk];
        }
        const std::size_t stop = chunk * kMarkChunkBytes + static_cast<std::size_t>(__builtin_ctzll(bits));
        if (stop >= fill) return passedTheWindow(window, from, fill);
        bits &= bits - 1;
        if (window[stop] != prefixBytes[0]) return {startOfItemHolding(window, from, stop), true};
        // The prefix's first byte: most often first in its item, right after an item end.
        if (stop == from || isItemEnd(window[stop - 1])) {
            if (mayBeginWith(window, stop, fill, prefixBytes, prefix.size())) return {stop, true};
            continue;
        }
        if (window[stop - 1] != kBlankByte && window[stop - 1] != kTabByte) continue;  // inside a value
        const std::size_t start = startOfItemHolding(window, from, stop);
        if (valueStart(window, start, stop) == stop && mayBeginWith(window, stop, fill, prefixBytes, prefix.size()))
            return {start, true};
    }
}

}  // namespace tallyvox::devices
