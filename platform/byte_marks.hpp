// Sets of bytes, and the marking of the bytes of a buffer that are in them,
// sixty-four at a time: the plain loop that says what the marks are, and one
// body over a lane of platform/vector_lanes.hpp that every lane runs. No rule
// of the program here: the callers name the bytes they look for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "platform/vector_lanes.hpp"

namespace tallyvox::platform::bytes {

// A set of bytes named at compile time.
template <std::uint8_t... Stops>
struct StopSet {
    static constexpr bool holds(std::uint8_t byte) { return ((byte == Stops) || ...); }
};
// A set of one byte, named at run time.
struct OneByte {
    std::uint8_t byte;
};
// A byte where it does not directly follow another: a line feed that is not
// the second byte of a carriage return and line feed.
template <std::uint8_t Byte, std::uint8_t Before>
struct NotAfter {};
// Up to sixteen bytes below 128 whose low four bits all differ, as a table:
// byte b is in the set when entry b % 16 is b. A lane that looks bytes up in
// a table tells them all by one look-up and one compare.
struct ByLowBits {
    std::uint8_t entries[16];  // entry i: the set's byte whose low bits are i, or 0x80 (none is)
};
// The bytes of any of some sets.
template <class... Sets>
struct AnyOf {
    std::tuple<Sets...> sets;
};

// Whether a set looks at the byte before.
template <class Set>
inline constexpr bool kLooksBack = false;
template <std::uint8_t Byte, std::uint8_t Before>
inline constexpr bool kLooksBack<NotAfter<Byte, Before>> = true;
template <class... Sets>
inline constexpr bool kLooksBack<AnyOf<Sets...>> = (kLooksBack<Sets> || ...);

// Whether the byte is in the set; previous is the byte before it, or -1 for none.
template <std::uint8_t... Stops>
constexpr bool holds(StopSet<Stops...>, std::uint8_t byte, int) {
    return StopSet<Stops...>::holds(byte);
}
constexpr bool holds(OneByte set, std::uint8_t byte, int) { return byte == set.byte; }
constexpr bool holds(const ByLowBits& set, std::uint8_t byte, int) { return byte < 0x80 && set.entries[byte % 16] == byte; }
template <std::uint8_t Byte, std::uint8_t Before>
constexpr bool holds(NotAfter<Byte, Before>, std::uint8_t byte, int previous) {
    return byte == Byte && previous != Before;
}
template <class... Sets>
constexpr bool holds(const AnyOf<Sets...>& any, std::uint8_t byte, int previous) {
    return std::apply([&](const auto&... sets) { return (holds(sets, byte, previous) || ...); }, any.sets);
}

// Marks sets of bytes 64 bytes at a time, all of them in one pass over the
// bytes: marks[k][c], for every chunk c in [firstChunk, endChunk), gets bit i
// for byte 64c + i when it is in the k-th set. The first byte has no byte
// before it; the others have theirs.
// Pre: the whole chunks may be read.
inline constexpr std::size_t kMarkChunkBytes = 64;  // one 64-bit word of marks

// The plain way, byte by byte: what every lane's marks must be.
template <class... Sets>
void markSetsPlain(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                   std::uint64_t* const* marks, const Sets&... sets) {
    for (std::size_t chunk = firstChunk; chunk < endChunk; ++chunk) {
        std::size_t set = 0;
        ((marks[set++][chunk] =
              [&] {
                  std::uint64_t bits = 0;
                  for (std::size_t i = chunk * kMarkChunkBytes; i < (chunk + 1) * kMarkChunkBytes; ++i)
                      if (holds(sets, bytes[i], i == 0 ? -1 : bytes[i - 1]))
                          bits |= std::uint64_t{1} << (i % kMarkChunkBytes);
                  return bits;
              }()),
         ...);
    }
}

// The same, a lane at a time. Every function is a member of the lane's own
// struct, so that a file built for a wider lane than the program's base shares
// no code with the others.
template <class Lane>
struct LaneMarks {
    using Vector = typename Lane::Vector;
    static_assert(kMarkChunkBytes % Lane::kBytes == 0, "a chunk is whole lanes");

    // The lanes of data that are in the set; previous holds the bytes one before.
    template <std::uint8_t... Stops>
    static Vector hits(StopSet<Stops...>, [[maybe_unused]] Vector data, Vector) {
        Vector found = Lane::none();
        ((found = Lane::either(found, Lane::equal(data, Lane::splat(Stops)))), ...);
        return found;
    }
    static Vector hits(OneByte set, Vector data, Vector) { return Lane::equal(data, Lane::splat(set.byte)); }
    static Vector hits(const ByLowBits& set, Vector data, Vector)
        requires requires(Vector table) { Lane::lookUp(table, data); }
    {
        return Lane::equal(Lane::lookUp(Lane::tableOf(set.entries), data), data);
    }
    template <std::uint8_t Byte, std::uint8_t Before>
    static Vector hits(NotAfter<Byte, Before>, Vector data, Vector previous) {
        return Lane::butNot(Lane::equal(data, Lane::splat(Byte)), Lane::equal(previous, Lane::splat(Before)));
    }
    template <class... Sets, std::size_t... Each>
    static Vector hitsOfEach(const AnyOf<Sets...>& any, Vector data, Vector previous, std::index_sequence<Each...>) {
        Vector found = Lane::none();
        ((found = Lane::either(found, hits(std::get<Each>(any.sets), data, previous))), ...);
        return found;
    }
    template <class... Sets>
    static Vector hits(const AnyOf<Sets...>& any, Vector data, Vector previous) {
        return hitsOfEach(any, data, previous, std::index_sequence_for<Sets...>{});
    }

    // Pre: firstChunk > 0 when a set looks back: the byte before every byte may be read.
    template <class... Sets>
    static void markSets(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                         std::uint64_t* const* marks, const Sets&... sets) {
        if constexpr (kGathersChunks) {
            markSetsByChunk(bytes, firstChunk, endChunk, marks, sets...);
        } else {
            constexpr bool kLooksBackAtAll = (kLooksBack<Sets> || ...);
            for (std::size_t chunk = firstChunk; chunk < endChunk; ++chunk) {
                const std::uint8_t* at = bytes + chunk * kMarkChunkBytes;
                std::uint64_t bits[sizeof...(Sets)] = {};
                for (std::size_t lane = 0; lane < kMarkChunkBytes / Lane::kBytes; ++lane) {
                    const Vector data = Lane::load(at + Lane::kBytes * lane);
                    const Vector previous = kLooksBackAtAll ? Lane::load(at - 1 + Lane::kBytes * lane) : data;
                    std::size_t set = 0;
                    ((bits[set++] |= Lane::bits(hits(sets, data, previous)) << (Lane::kBytes * lane)), ...);
                }
                for (std::size_t set = 0; set < sizeof...(Sets); ++set) marks[set][chunk] = bits[set];
            }
        }
    }

    // The same, for a lane that gathers the bits of a whole chunk's results at once.
    static constexpr std::size_t kLanesPerChunk = kMarkChunkBytes / Lane::kBytes;
    static constexpr bool kGathersChunks = requires(const Vector (&results)[kLanesPerChunk]) {
        Lane::bitsOfChunk(results);
    };
    template <class... Sets>
    static void markSetsByChunk(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                                std::uint64_t* const* marks, const Sets&... sets) {
        constexpr bool kLooksBackAtAll = (kLooksBack<Sets> || ...);
        for (std::size_t chunk = firstChunk; chunk < endChunk; ++chunk) {
            const std::uint8_t* at = bytes + chunk * kMarkChunkBytes;
            Vector data[kLanesPerChunk], previous[kLanesPerChunk];
            for (std::size_t lane = 0; lane < kLanesPerChunk; ++lane) {
                data[lane] = Lane::load(at + Lane::kBytes * lane);
                previous[lane] = kLooksBackAtAll ? Lane::load(at - 1 + Lane::kBytes * lane) : data[lane];
            }
            std::size_t set = 0;
            ((marks[set++][chunk] = bitsOfChunkOf(sets, data, previous)), ...);
        }
    }
    template <class Set>
    static std::uint64_t bitsOfChunkOf(const Set& set, const Vector (&data)[kLanesPerChunk],
                                       const Vector (&previous)[kLanesPerChunk]) {
        Vector results[kLanesPerChunk];
        for (std::size_t lane = 0; lane < kLanesPerChunk; ++lane) results[lane] = hits(set, data[lane], previous[lane]);
        return Lane::bitsOfChunk(results);
    }
};

// A lane's marking for any chunks: the first chunk, whose first byte has no
// byte before it, is marked the plain way when a set looks back.
template <class Lane, class... Sets>
void markSetsBy(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                std::uint64_t* const* marks, const Sets&... sets) {
    if ((kLooksBack<Sets> || ...) && firstChunk == 0 && endChunk > 0) {
        markSetsPlain(bytes, 0, 1, marks, sets...);
        firstChunk = 1;
    }
    LaneMarks<Lane>::markSets(bytes, firstChunk, endChunk, marks, sets...);
}

}  // namespace tallyvox::platform::bytes
