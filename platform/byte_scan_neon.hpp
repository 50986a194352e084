// The NEON pieces of the byte scans (platform/byte_scan.hpp), which every
// 64-bit ARM processor has: sixteen bytes compared at a time, and the lanes'
// answers made into bit masks, since NEON has no single instruction that
// gathers one bit of each lane.
#pragma once

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#define TALLYVOX_NEON 1

namespace tallyvox::platform::bytes::neon {

inline constexpr std::size_t kLaneBytes = 16;

inline uint8x16_t load(const std::uint8_t* at) { return vld1q_u8(at); }

// The lanes of data equal to any of the stops (all ones there, zero elsewhere).
template <std::uint8_t... Stops>
inline uint8x16_t equalToAny(uint8x16_t data) {
    uint8x16_t hits = vdupq_n_u8(0);
    ((hits = vorrq_u8(hits, vceqq_u8(data, vdupq_n_u8(Stops)))), ...);
    return hits;
}

// Four bits a lane, lane k at bits 4k to 4k + 3: the high half of each lane
// and the low half of the next, narrowed, in one instruction.
inline std::uint64_t nibbles(uint8x16_t lanes) {
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4)), 0);
}
inline std::size_t firstLane(std::uint64_t nibbleMask) { return std::size_t(__builtin_ctzll(nibbleMask)) / 4; }
inline std::size_t lastLane(std::uint64_t nibbleMask) { return (63 - std::size_t(__builtin_clzll(nibbleMask))) / 4; }

// The nibble mask of the stops among the sixteen bytes at `at`.
template <std::uint8_t... Stops>
inline std::uint64_t hitNibbles(const std::uint8_t* at) {
    return nibbles(equalToAny<Stops...>(load(at)));
}

// One bit a byte of four lanes of answers, lane 0's byte 0 at bit 0: each
// byte keeps its own bit of eight, and three rounds of pairwise sums bring
// eight bytes' bits together into one byte.
inline std::uint64_t bitsOfFour(uint8x16_t first, uint8x16_t second, uint8x16_t third, uint8x16_t fourth) {
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t low = vpaddq_u8(vandq_u8(first, weights), vandq_u8(second, weights));
    const uint8x16_t high = vpaddq_u8(vandq_u8(third, weights), vandq_u8(fourth, weights));
    const uint8x16_t quarters = vpaddq_u8(low, high);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quarters, quarters)), 0);
}

// Pre: length >= 16. Sixteen minimums at a time; the last lane overlaps, so
// no byte is missed.
inline std::uint8_t lowestByte(const std::uint8_t* bytes, std::size_t length) {
    uint8x16_t lanes = load(bytes + length - kLaneBytes);
    for (std::size_t at = 0; at + kLaneBytes <= length; at += kLaneBytes) lanes = vminq_u8(lanes, load(bytes + at));
    return vminvq_u8(lanes);
}

// Pre: length >= 16.
inline bool sameBytes(const std::uint8_t* left, const std::uint8_t* right, std::size_t length) {
    const auto same = [&](std::size_t at) { return vceqq_u8(load(left + at), load(right + at)); };
    const auto allSame = [](uint8x16_t lanes) { return nibbles(lanes) == ~std::uint64_t{0}; };
    if (length <= 2 * kLaneBytes)  // the first lane and the last, which overlaps it: one test for both
        return allSame(vandq_u8(same(0), same(length - kLaneBytes)));
    for (std::size_t at = 0; at + kLaneBytes < length; at += kLaneBytes)
        if (!allSame(same(at))) return false;
    return allSame(same(length - kLaneBytes));  // the last lane overlaps: no byte is missed
}

}  // namespace tallyvox::platform::bytes::neon
