// The lowest byte of a text, many bytes at a time: a text with no byte below
// a bound has none of the control codes there, which most written texts are.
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

}  // namespace tallyvox::screen
