// The lowest byte of a text, many bytes at a time: a text with no byte below
// a bound has none of the control codes there, which most written texts are.
// And the equality of two short texts, the same way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallyvox::screen {

inline std::uint8_t lowestByte(const std::uint8_t* bytes, std::size_t length) {
    constexpr std::size_t kChunk = 16;
    std::uint8_t lowest = 255;
#if defined(__SSE2__)
    // Sixteen minimums at a time, brought together once at the end.
    if (length >= kChunk) {
        const auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        __m128i lanes = load(bytes + length - kChunk);  // the last chunk overlaps: no byte is missed
        for (std::size_t at = 0; at + kChunk <= length; at += kChunk) lanes = _mm_min_epu8(lanes, load(bytes + at));
        lanes = _mm_min_epu8(lanes, _mm_srli_si128(lanes, 8));
        lanes = _mm_min_epu8(lanes, _mm_srli_si128(lanes, 4));
        lanes = _mm_min_epu8(lanes, _mm_srli_si128(lanes, 2));
        lanes = _mm_min_epu8(lanes, _mm_srli_si128(lanes, 1));
        return std::uint8_t(_mm_cvtsi128_si32(lanes));
    }
#endif
    for (std::size_t i = 0; i < length; ++i) lowest = std::min(lowest, bytes[i]);
    return lowest;
}

// Whether two runs of bytes of the same length are equal; inline and many
// bytes at a time, for the short texts the console compares on every item.
inline bool sameBytes(const void* a, const void* b, std::size_t length) {
    const auto* left = static_cast<const std::uint8_t*>(a);
    const auto* right = static_cast<const std::uint8_t*>(b);
#if defined(__SSE2__)
    constexpr std::size_t kChunk = 16;
    if (length >= kChunk) {
        const auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        const auto equal = [&](std::size_t at) {
            return _mm_movemask_epi8(_mm_cmpeq_epi8(load(left + at), load(right + at))) == 0xFFFF;
        };
        for (std::size_t at = 0; at + kChunk < length; at += kChunk)
            if (!equal(at)) return false;
        return equal(length - kChunk);  // the last chunk overlaps: no byte is missed
    }
#endif
    for (std::size_t i = 0; i < length; ++i)
        if (left[i] != right[i]) return false;
    return true;
}

}  // namespace tallyvox::screen
