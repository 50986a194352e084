// Looking at many bytes at a time, with the processor's vector instructions
// (SSE2 on every x86-64 processor, AVX2 where the processor has it, checked
// at run time), each beside the plain loop that says what it computes. No
// rule of the program here: the callers name the bytes they look for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TALLYVOX_X86 1
#endif

namespace tallyvox::platform::bytes {

// The lowest byte of a text: a text with no byte below a bound has none of
// the control codes there, which most written texts are.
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

// Whether two runs of bytes of the same length are equal: inline, for the
// short texts compared on every item.
inline bool sameBytes(const void* a, const void* b, std::size_t length) {
    const auto* left = static_cast<const std::uint8_t*>(a);
    const auto* right = static_cast<const std::uint8_t*>(b);
#if defined(__SSE2__)
    constexpr std::size_t kChunk = 16;
    if (length >= kChunk) {
        const auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        const auto same = [&](std::size_t at) { return _mm_cmpeq_epi8(load(left + at), load(right + at)); };
        const auto equal = [&](std::size_t at) { return _mm_movemask_epi8(same(at)) == 0xFFFF; };
        if (length <= 2 * kChunk)  // the first chunk and the last, which overlaps it: one test for both
            return _mm_movemask_epi8(_mm_and_si128(same(0), same(length - kChunk))) == 0xFFFF;
        for (std::size_t at = 0; at + kChunk < length; at += kChunk)
            if (!equal(at)) return false;
        return equal(length - kChunk);  // the last chunk overlaps: no byte is missed
    }
#endif
    for (std::size_t i = 0; i < length; ++i)
        if (left[i] != right[i]) return false;
    return true;
}

// A set of bytes looked for, named once by its user and handed to the scans below.
template <std::uint8_t... Stops>
struct StopSet {
    static constexpr bool holds(std::uint8_t byte) { return ((byte == Stops) || ...); }
};

// The index of the first byte in [begin, begin + count) that is one of the
// stops, or count when there is none.
template <std::uint8_t... Stops>
inline std::size_t findFirstOf(StopSet<Stops...>, const std::uint8_t* begin, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    constexpr std::size_t kLaneBytes = 16;
    for (; i + kLaneBytes <= count; i += kLaneBytes) {
        const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(lane, _mm_set1_epi8(static_cast<char>(Stops))))), ...);
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < count; ++i)
        if (StopSet<Stops...>::holds(begin[i])) return i;
    return count;
}

// Marks the stops 64 bytes at a time: marks[c], for every chunk c in
// [firstChunk, endChunk), gets bit i for byte 64c + i when it is a stop.
// Pre: the whole chunks may be read.
inline constexpr std::size_t kMarkChunkBytes = 64;  // one 64-bit word of marks

template <std::uint8_t... Stops>
void markStopsPlain(StopSet<Stops...>, const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                    std::uint64_t* marks) {
    for (std::size_t chunk = firstChunk; chunk < endChunk; ++chunk) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < kMarkChunkBytes; ++i)
            if (StopSet<Stops...>::holds(bytes[chunk * kMarkChunkBytes + i])) bits |= std::uint64_t{1} << i;
        marks[chunk] = bits;
    }
}

#if defined(TALLYVOX_X86) && defined(__SSE2__)
inline constexpr bool kHasSse2 = true;

template <std::uint8_t... Stops>
void markStopsSse2(StopSet<Stops...>, const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                   std::uint64_t* marks) {
    for (std::size_t chunk = firstChunk; chunk < endChunk; ++chunk) {
        std::uint64_t bits = 0;
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + chunk * kMarkChunkBytes) + lane);
            const __m128i hits = (_mm_cmpeq_epi8(data, _mm_set1_epi8(static_cast<char>(Stops))) | ...);
            bits |= std::uint64_t(unsigned(_mm_movemask_epi8(hits))) << (16 * lane);
        }
        marks[chunk] = bits;
    }
}
#else
inline constexpr bool kHasSse2 = false;
#endif

#if defined(TALLYVOX_X86)
// Half the instructions of SSE2, on the processors that have it.
inline bool hasAvx2() {
    __builtin_cpu_init();  // may run before the library's own start-up has asked
    return __builtin_cpu_supports("avx2");
}

template <std::uint8_t... Stops>
__attribute__((target("avx2"))) void markStopsAvx2(StopSet<Stops...>, const std::uint8_t* bytes,
                                                   std::size_t firstChunk, std::size_t endChunk,
                                                   std::uint64_t* marks) {
    for (std::size_t chunk = firstChunk; chunk < endChunk; ++chunk) {
        std::uint64_t bits = 0;
        for (std::size_t lane = 0; lane < 2; ++lane) {
            const __m256i data =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + chunk * kMarkChunkBytes) + lane);
            const __m256i hits = (_mm256_cmpeq_epi8(data, _mm256_set1_epi8(static_cast<char>(Stops))) | ...);
            bits |= std::uint64_t(unsigned(_mm256_movemask_epi8(hits))) << (32 * lane);
        }
        marks[chunk] = bits;
    }
}
#else
inline bool hasAvx2() { return false; }
#endif

}  // namespace tallyvox::platform::bytes
