// The bytes that can end or change an unquoted item, named once here: the
// carriage return, the comma, the line feed, byte 0 and the end mark 26. They
// are marked sixty-four at a time when their block is read, so the item reader
// finds the end of an item without looking at its bytes one by one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/line_stop_sets.hpp"
#include "platform/byte_scan.hpp"

namespace tallyvox::devices {

// What each stop does to an unquoted item being gathered.
enum class LineStop {
    EndsItem,        // the comma
    EndsLine,        // the carriage return: a line feed directly after it belongs to it
    DropsLineFeeds,  // a line feed: it, every line feed after it and one carriage return after those go
    DropsByte,       // byte 0 is dropped
    IsData,          // any other byte, the end mark of a character device among them
};
constexpr LineStop lineStopOf(std::uint8_t byte) {
    switch (byte) {
        case kCommaByte: return LineStop::EndsItem;
        case kCarriageReturnByte: return LineStop::EndsLine;
        case kLineFeedByte: return LineStop::DropsLineFeeds;
        case kNulByte: return LineStop::DropsByte;
        default: return LineStop::IsData;
    }
}

using platform::bytes::kMarkChunkBytes;

// A LineStopMarker sets marks[c], for every chunk c in [firstChunk, endChunk),
// to the stops of the bytes bytes[64c] to bytes[64c + 63]: bit i for byte 64c + i.
// Pre: the whole chunks may be read.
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

// While the items of a channel are passed over unread, up to one that may hold
// a watched byte, other marks say where passing must stop: the watched byte, a
// quote, byte 0, the end mark, and a line feed that does not directly follow a
// carriage return. Between two of these the items are exactly the runs between
// the item ends (a comma, a carriage return, the line feed directly after
// one), and no item's value can begin with the watched byte.
//
// A PassStopMarker marks the pass stops 64 bytes at a time, as a
// LineStopMarker marks the line stops. A line feed first in chunk c is taken
// to follow bytes[64c - 1]; one first of all, to follow no carriage return.
struct PassStopMarking {
    const char* name;
    PassStopMarker mark;
};

// Every way of marking the pass stops this machine can run, the plain one first.
std::vector<PassStopMarking> availablePassStopMarkings();

// As markLineStops, for the pass stops of the watched byte. The byte before
// bytes[0] is read as the byte before the first (a channel's window has one).
void markPassStops(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::uint8_t watched,
                   std::uint64_t* marks);

// As markLineStops and markPassStops, for the chunks that hold any byte of
// [from, size) of bytes the platform lent: nothing before bytes[0] may be read,
// nor anything from bytes[size] on. A line feed first of all is taken to
// follow no carriage return; the bits after the last byte are clear.
void markLentLineStops(const std::uint8_t* bytes, std::size_t from, std::size_t size, std::uint64_t* marks);
void markLentPassStops(const std::uint8_t* bytes, std::size_t from, std::size_t size, std::uint8_t watched,
                       std::uint64_t* marks);

// The first marked index at or after from and below limit, or limit. The 64
// marks from `from` on are looked at together, so an item shorter than that
// costs no loop, wherever it lies in the words.
// Pre: the last word is a pad that is never marked, and limit lies below it.
inline std::size_t nextMarked(const std::uint64_t* bits, std::size_t from, std::size_t limit) {
    if (from >= limit) return limit;
    std::size_t word = from / 64;
    const unsigned shift = from % 64;
    // (next << 1) << (63 - shift) is next << (64 - shift), and 0 for shift 0.
    const std::uint64_t ahead = (bits[word] >> shift) | ((bits[word + 1] << 1) << (63 - shift));
    if (ahead != 0) [[likely]] {
        const std::size_t at = from + static_cast<std::size_t>(__builtin_ctzll(ahead));
        return at < limit ? at : limit;
    }
    // None of the 64 bytes from `from` is marked; the rest of the next word may
    // be, and so may the words after it up to the limit's (the marks beyond
    // the limit are of bytes the window no longer holds).
    const std::size_t limitWord = (limit - 1) / 64;
    std::uint64_t pending = 0;
    while (pending == 0) {
        if (++word > limitWord) return limit;
        pending = bits[word];
    }
    const std::size_t at = word * 64 + static_cast<std::size_t>(__builtin_ctzll(pending));
    return at < limit ? at : limit;
}

}  // namespace tallyvox::devices
