// Looking at many bytes at a time, on the base lane of platform/vector_lanes.hpp
// (the one every processor of the build's kind has), each beside the plain loop
// that says what it computes. No rule of the program here: the callers name the
// bytes they look for.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_marks.hpp"
#include "platform/vector_lanes.hpp"

namespace tallyvox::platform::bytes {

// The lowest byte of a text: a text with no byte below a bound has none of
// the control codes there, which most written texts are.
inline std::uint8_t lowestByte(const std::uint8_t* bytes, std::size_t length) {
#if defined(TALLYVOX_HAS_BASE_LANE)
    using Lane = BaseLane;
    // A lane of minimums, brought together once at the end.
    if (length >= Lane::kBytes) {
        typename Lane::Vector lanes = Lane::load(bytes + length - Lane::kBytes);  // overlaps: no byte is missed
        for (std::size_t at = 0; at + Lane::kBytes <= length; at += Lane::kBytes)
            lanes = Lane::lowest(lanes, Lane::load(bytes + at));
        return Lane::lowestOf(lanes);
    }
#endif
    std::uint8_t lowest = 255;
    for (std::size_t i = 0; i < length; ++i) lowest = std::min(lowest, bytes[i]);
    return lowest;
}

// Whether two runs of bytes of the same length are equal: inline, for the
// short texts compared on every item.
inline bool sameBytes(const void* a, const void* b, std::size_t length) {
    const auto* left = static_cast<const std::uint8_t*>(a);
    const auto* right = static_cast<const std::uint8_t*>(b);
#if defined(TALLYVOX_HAS_BASE_LANE)
    using Lane = BaseLane;
    constexpr std::size_t kChunk = Lane::kBytes;
    constexpr std::uint64_t kAllSame = (std::uint64_t{1} << kChunk) - 1;
    if (length >= kChunk) {
        const auto same = [&](std::size_t at) { return Lane::bits(Lane::equal(Lane::load(left + at), Lane::load(right + at))); };
        if (length <= 2 * kChunk)  // the first chunk and the last, which overlaps it: one test for both
            return (same(0) & same(length - kChunk)) == kAllSame;
        for (std::size_t at = 0; at + kChunk < length; at += kChunk)
            if (same(at) != kAllSame) return false;
        return same(length - kChunk) == kAllSame;  // the last chunk overlaps: no byte is missed
    }
#endif
    for (std::size_t i = 0; i < length; ++i)
        if (left[i] != right[i]) return false;
    return true;
}

#if defined(TALLYVOX_HAS_BASE_LANE)
// The bytes of one base lane at `at` that are stops, one bit each.
template <std::uint8_t... Stops>
inline std::uint64_t stopBitsOfLane(StopSet<Stops...> stops, const std::uint8_t* at) {
    const typename BaseLane::Vector data = BaseLane::load(at);
    return BaseLane::bits(LaneMarks<BaseLane>::hits(stops, data, data));
}
#endif

// The index of the first byte in [begin, begin + count) that is one of the
// stops, or count when there is none.
template <std::uint8_t... Stops>
inline std::size_t findFirstOf(StopSet<Stops...> stops, const std::uint8_t* begin, std::size_t count) {
    std::size_t i = 0;
#if defined(TALLYVOX_HAS_BASE_LANE)
    for (; i + BaseLane::kBytes <= count; i += BaseLane::kBytes)
        if (const std::uint64_t mask = stopBitsOfLane(stops, begin + i); mask != 0)
            return i + static_cast<std::size_t>(__builtin_ctzll(mask));
#endif
    (void)stops;
    for (; i < count; ++i)
        if (StopSet<Stops...>::holds(begin[i])) return i;
    return count;
}

// The same, where the bytes up to begin + room may be read (room >= count):
// whole lanes are looked at as long as they lie in the room, so a short run
// costs no byte-by-byte tail.
template <std::uint8_t... Stops>
inline std::size_t findFirstOfInRoom(StopSet<Stops...> stops, const std::uint8_t* begin, std::size_t count,
                                     std::size_t room) {
#if defined(TALLYVOX_HAS_BASE_LANE)
    std::size_t i = 0;
    for (; i < count && i + BaseLane::kBytes <= room; i += BaseLane::kBytes)
        if (const std::uint64_t mask = stopBitsOfLane(stops, begin + i); mask != 0)
            return std::min(count, i + static_cast<std::size_t>(__builtin_ctzll(mask)));
    if (i >= count) return count;
    return i + findFirstOf(stops, begin + i, count - i);
#else
    (void)room;
    return findFirstOf(stops, begin, count);
#endif
}

// The index of the first byte in [begin, begin + count) below Low, above
// High or one of the stops, or count: the end of a run of bytes of a range,
// such as the printable ones.
template <std::uint8_t Low, std::uint8_t High, std::uint8_t... Stops>
inline std::size_t findFirstOutside(StopSet<Stops...> stops, const std::uint8_t* begin, std::size_t count) {
    static_assert(Low >= 1 && Low <= High, "a range the lanes can tell by their minimums");
#if defined(TALLYVOX_HAS_BASE_LANE)
    using Lane = BaseLane;
    const auto outsideBits = [stops](const std::uint8_t* at) {
        const typename Lane::Vector data = Lane::load(at);
        const auto atMost = [&data](std::uint8_t bound) { return Lane::equal(Lane::lowest(data, Lane::splat(bound)), data); };
        const typename Lane::Vector inside = Lane::butNot(atMost(High), atMost(Low - 1));
        return Lane::bits(
            Lane::either(Lane::butNot(Lane::equal(data, data), inside), LaneMarks<Lane>::hits(stops, data, data)));
    };
    std::size_t i = 0;
    for (; i + Lane::kBytes <= count; i += Lane::kBytes)
        if (const std::uint64_t mask = outsideBits(begin + i); mask != 0)
            return i + static_cast<std::size_t>(__builtin_ctzll(mask));
    if (i == count) return count;
    if (count >= Lane::kBytes) {  // the last lane, over the end of the one before
        const std::size_t last = count - Lane::kBytes;
        const std::uint64_t mask = outsideBits(begin + last) >> (i - last);
        return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctzll(mask)) : count;
    }
    // Fewer bytes than a lane, copied before a byte 0, which lies outside the range.
    std::uint8_t padded[Lane::kBytes] = {};
    std::memcpy(padded, begin, count);
    return static_cast<std::size_t>(__builtin_ctzll(outsideBits(padded)));
#else
    (void)stops;
    for (std::size_t i = 0; i < count; ++i)
        if (begin[i] < Low || begin[i] > High || StopSet<Stops...>::holds(begin[i])) return i;
    return count;
#endif
}

// The bits set in a word: the processor's own count where the build may use
// it, else the few shifts and adds of the plain way (not a call of the library's).
inline std::size_t bitsSet(std::uint64_t word) {
#if defined(__POPCNT__) || defined(__aarch64__)
    return static_cast<std::size_t>(std::popcount(word));
#else
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<std::size_t>((word * 0x0101010101010101u) >> 56);
#endif
}

// How many bytes of [begin, begin + count) are one of the stops, where the
// bytes up to begin + room may be read (room >= count): the lanes keep a
// count for each of their bytes, added up at the end, and the last lane is
// looked at whole where it lies in the room, so a short run costs no
// byte-by-byte tail.
template <std::uint8_t... Stops>
inline std::size_t countOfInRoom(StopSet<Stops...> stops, const std::uint8_t* begin, std::size_t count,
                                 std::size_t room) {
    std::size_t found = 0, i = 0;
#if defined(TALLYVOX_HAS_BASE_LANE)
    using Lane = BaseLane;
    constexpr std::size_t kLane = Lane::kBytes;
    constexpr std::size_t kLanesPerSum = 255;  // a byte of counts holds no more
    const auto hitsAt = [&](std::size_t at) {
        const typename Lane::Vector data = Lane::load(begin + at);
        return LaneMarks<Lane>::hits(stops, data, data);
    };
    while (i + kLane <= count) {
        const std::size_t end = i + std::min((count - i) / kLane, kLanesPerSum) * kLane;
        typename Lane::Vector counts = Lane::none();
        for (; i + 4 * kLane <= end; i += 4 * kLane) {
            counts = Lane::countUp(counts, hitsAt(i));
            counts = Lane::countUp(counts, hitsAt(i + kLane));
            counts = Lane::countUp(counts, hitsAt(i + 2 * kLane));
            counts = Lane::countUp(counts, hitsAt(i + 3 * kLane));
        }
        for (; i < end; i += kLane) counts = Lane::countUp(counts, hitsAt(i));
        found += Lane::sumOf(counts);
    }
    if (i < count && i + kLane <= room)  // less than a lane is left: the bytes past count do not count
        return found + bitsSet(stopBitsOfLane(stops, begin + i) & ((std::uint64_t{1} << (count - i)) - 1));
#else
    (void)room;
#endif
    (void)stops;
    for (; i < count; ++i) found += StopSet<Stops...>::holds(begin[i]) ? 1 : 0;
    return found;
}

// The index of the last byte in [begin, begin + count) that is one of the
// stops, or count when there is none; the roomBefore bytes before begin may
// be read too.
template <std::uint8_t... Stops>
inline std::size_t findLastOf(StopSet<Stops...> stops, const std::uint8_t* begin, std::size_t count,
                              std::size_t roomBefore) {
    std::size_t end = count;  // bytes [0, end) are left to look at
#if defined(TALLYVOX_HAS_BASE_LANE)
    constexpr std::size_t kLaneBytes = BaseLane::kBytes;
    while (end > 0 && end + roomBefore >= kLaneBytes) {
        std::uint64_t mask = stopBitsOfLane(stops, begin + end - kLaneBytes);  // may start before begin, in the room
        if (end < kLaneBytes) mask &= ~std::uint64_t{0} << (kLaneBytes - end);  // the bytes before begin do not count
        if (mask != 0) return end - kLaneBytes + (63 - static_cast<std::size_t>(__builtin_clzll(mask)));
        end = end > kLaneBytes ? end - kLaneBytes : 0;
    }
#endif
    (void)stops;
    (void)roomBefore;
    while (end > 0)
        if (StopSet<Stops...>::holds(begin[--end])) return end;
    return count;
}

}  // namespace tallyvox::platform::bytes
