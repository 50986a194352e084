// Looking at many bytes at a time, with the processor's vector instructions
// (SSE2 on every x86-64 processor, AVX2 where the processor has it, checked
// at run time; NEON on every 64-bit ARM processor, platform/byte_scan_neon.hpp),
// each beside the plain loop that says what it computes. No rule of the
// program here: the callers name the bytes they look for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TALLYVOX_X86 1
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
#include "platform/byte_scan_neon.hpp"
#endif

namespace tallyvox::platform::bytes {

// The lowest byte of a text: a text with no byte below a bound has none of
// the control codes there, which most written texts are.
inline std::uint8_t lowestByte(const std::uint8_t* bytes, std::size_t length) {
    [[maybe_unused]] constexpr std::size_t kChunk = 16;
    std::uint8_t lowest = 255;
#if defined(TALLYVOX_NEON)
    if (length >= kChunk) return neon::lowestByte(bytes, length);
#elif defined(__SSE2__)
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
#if defined(TALLYVOX_NEON)
    if (length >= neon::kLaneBytes) return neon::sameBytes(left, right, length);
#elif defined(__SSE2__)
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
#if defined(TALLYVOX_NEON)
    for (; i + neon::kLaneBytes <= count; i += neon::kLaneBytes)
        if (const std::uint64_t hits = neon::hitNibbles<Stops...>(begin + i)) return i + neon::firstLane(hits);
#elif defined(__SSE2__)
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

// The same, where the bytes up to begin + room may be read (room >= count):
// whole lanes are looked at as long as they lie in the room, so a short run
// costs no byte-by-byte tail.
template <std::uint8_t... Stops>
inline std::size_t findFirstOfInRoom(StopSet<Stops...> stops, const std::uint8_t* begin, std::size_t count,
                                     std::size_t room) {
#if defined(TALLYVOX_NEON)
    std::size_t i = 0;
    for (; i < count && i + neon::kLaneBytes <= room; i += neon::kLaneBytes)
        if (const std::uint64_t hits = neon::hitNibbles<Stops...>(begin + i)) return std::min(count, i + neon::firstLane(hits));
    if (i >= count) return count;
    return i + findFirstOf(stops, begin + i, count - i);
#elif defined(__SSE2__)
    constexpr std::size_t kLaneBytes = 16;
    std::size_t i = 0;
    for (; i < count && i + kLaneBytes <= room; i += kLaneBytes) {
        const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(lane, _mm_set1_epi8(static_cast<char>(Stops))))), ...);
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return std::min(count, i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))));
    }
    if (i >= count) return count;
    return i + findFirstOf(stops, begin + i, count - i);
#else
    (void)room;
    return findFirstOf(stops, begin, count);
#endif
}

// The index of the last byte in [begin, begin + count) that is one of the
// stops, or count when there is none; the roomBefore bytes before begin may
// be read too.
template <std::uint8_t... Stops>
inline std::size_t findLastOf(StopSet<Stops...>, const std::uint8_t* begin, std::size_t count,
                              [[maybe_unused]] std::size_t roomBefore) {
    std::size_t end = count;  // bytes [0, end) are left to look at
#if defined(TALLYVOX_NEON)
    constexpr std::size_t kLaneBytes = neon::kLaneBytes;
    while (end > 0 && end + roomBefore >= kLaneBytes) {
        std::uint64_t hits = neon::hitNibbles<Stops...>(begin + end - kLaneBytes);  // may start in the room
        if (end < kLaneBytes) hits &= ~std::uint64_t{0} << (4 * (kLaneBytes - end));  // the bytes before begin do not count
        if (hits != 0) return end - kLaneBytes + neon::lastLane(hits);
        end = end > kLaneBytes ? end - kLaneBytes : 0;
    }
#elif defined(__SSE2__)
    constexpr std::size_t kLaneBytes = 16;
    while (end > 0 && end + roomBefore >= kLaneBytes) {
        const std::uint8_t* lane = begin + end - kLaneBytes;  // may start before begin, within the room
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lane));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(data, _mm_set1_epi8(static_cast<char>(Stops))))), ...);
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (end < kLaneBytes) mask &= ~0u << (kLaneBytes - end);  // the bytes before begin do not count
        if (mask != 0) return end - kLaneBytes + (31 - static_cast<std::size_t>(__builtin_clz(mask)));
        end = end > kLaneBytes ? end - kLaneBytes : 0;
    }
#endif
    while (end > 0)
        if (StopSet<Stops...>::holds(begin[--end])) return end;
    return count;
}

// The sets the markings below take: a StopSet, and these.
// A set of one byte, named at run time.
struct OneByte {
    std::uint8_t byte;
};
// A byte where it does not directly follow another: a line feed that is not
// the second byte of a carriage return and line feed.
template <std::uint8_t Byte, std::uint8_t Before>
struct NotAfter {};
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

template <std::uint8_t... Stops>
void markStopsPlain(StopSet<Stops...> stops, const std::uint8_t* bytes, std::size_t firstChunk,
                    std::size_t endChunk, std::uint64_t* marks) {
    markSetsPlain(bytes, firstChunk, endChunk, &marks, stops);
}

// The first byte has no byte before it: its marks are set again without one,
// after the vector ways have looked at a stand-in.
template <class... Sets>
void markFirstByteAlone(std::uint64_t* bits, std::uint8_t first, const Sets&... sets) {
    std::size_t set = 0;
    ((bits[set] = (bits[set] & ~std::uint64_t{1}) | std::uint64_t{holds(sets, first, -1)}, ++set), ...);
}

#if defined(TALLYVOX_X86) && defined(__SSE2__)
inline constexpr bool kHasSse2 = true;

// The lanes of data that are in the set; previous holds the bytes one before.
template <std::uint8_t... Stops>
__m128i hitsSse2(StopSet<Stops...>, __m128i data, __m128i) {
    return (_mm_cmpeq_epi8(data, _mm_set1_epi8(static_cast<char>(Stops))) | ...);
}
inline __m128i hitsSse2(OneByte set, __m128i data, __m128i) {
    return _mm_cmpeq_epi8(data, _mm_set1_epi8(static_cast<char>(set.byte)));
}
template <std::uint8_t Byte, std::uint8_t Before>
__m128i hitsSse2(NotAfter<Byte, Before>, __m128i data, __m128i previous) {
    return _mm_andnot_si128(_mm_cmpeq_epi8(previous, _mm_set1_epi8(static_cast<char>(Before))),
                            _mm_cmpeq_epi8(data, _mm_set1_epi8(static_cast<char>(Byte))));
}
template <class... Sets, std::size_t... Each>
__m128i hitsOfEachSse2(const AnyOf<Sets...>& any, __m128i data, __m128i previous, std::index_sequence<Each...>) {
    return (hitsSse2(std::get<Each>(any.sets), data, previous) | ...);
}
template <class... Sets>
__m128i hitsSse2(const AnyOf<Sets...>& any, __m128i data, __m128i previous) {
    return hitsOfEachSse2(any, data, previous, std::index_sequence_for<Sets...>{});
}

// One chunk's marks of each set; before points at the bytes one before at's.
template <class... Sets>
inline void markChunkSse2(const std::uint8_t* at, const std::uint8_t* before, std::uint64_t* bits,
                          const Sets&... sets) {
    for (std::size_t lane = 0; lane < 4; ++lane) {
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * lane));
        const __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + 16 * lane));
        std::size_t set = 0;
        ((bits[set++] |= std::uint64_t(unsigned(_mm_movemask_epi8(hitsSse2(sets, data, previous)))) << (16 * lane)),
         ...);
    }
}

template <class... Sets>
void markSetsSse2(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                  std::uint64_t* const* marks, const Sets&... sets) {
    constexpr std::size_t kSets = sizeof...(Sets);
    constexpr bool kLooksBackAtAll = (kLooksBack<Sets> || ...);
    std::size_t chunk = firstChunk;
    if constexpr (kLooksBackAtAll) {
        if (chunk == 0 && chunk < endChunk) {  // the bytes before the first are a stand-in, set right after
            std::uint8_t before[kMarkChunkBytes];
            before[0] = 0;
            std::copy(bytes, bytes + kMarkChunkBytes - 1, before + 1);
            std::uint64_t bits[kSets] = {};
            markChunkSse2(bytes, before, bits, sets...);
            markFirstByteAlone(bits, bytes[0], sets...);
            for (std::size_t set = 0; set < kSets; ++set) marks[set][0] = bits[set];
            ++chunk;
        }
    }
    for (; chunk < endChunk; ++chunk) {
        std::uint64_t bits[kSets] = {};
        const std::uint8_t* at = bytes + chunk * kMarkChunkBytes;
        markChunkSse2(at, kLooksBackAtAll ? at - 1 : at, bits, sets...);  // chunk 0 was marked above
        for (std::size_t set = 0; set < kSets; ++set) marks[set][chunk] = bits[set];
    }
}

template <std::uint8_t... Stops>
void markStopsSse2(StopSet<Stops...> stops, const std::uint8_t* bytes, std::size_t firstChunk,
                   std::size_t endChunk, std::uint64_t* marks) {
    markSetsSse2(bytes, firstChunk, endChunk, &marks, stops);
}
#else
inline constexpr bool kHasSse2 = false;
#endif

#if defined(TALLYVOX_NEON)
// The lanes of data that are in the set; previous holds the bytes one before.
template <std::uint8_t... Stops>
uint8x16_t hitsNeon(StopSet<Stops...>, uint8x16_t data, uint8x16_t) {
    return neon::equalToAny<Stops...>(data);
}
inline uint8x16_t hitsNeon(OneByte set, uint8x16_t data, uint8x16_t) { return vceqq_u8(data, vdupq_n_u8(set.byte)); }
template <std::uint8_t Byte, std::uint8_t Before>
uint8x16_t hitsNeon(NotAfter<Byte, Before>, uint8x16_t data, uint8x16_t previous) {
    return vbicq_u8(vceqq_u8(data, vdupq_n_u8(Byte)), vceqq_u8(previous, vdupq_n_u8(Before)));
}
template <class... Sets, std::size_t... Each>
uint8x16_t hitsOfEachNeon(const AnyOf<Sets...>& any, uint8x16_t data, uint8x16_t previous, std::index_sequence<Each...>) {
    uint8x16_t hits = vdupq_n_u8(0);
    ((hits = vorrq_u8(hits, hitsNeon(std::get<Each>(any.sets), data, previous))), ...);
    return hits;
}
template <class... Sets>
uint8x16_t hitsNeon(const AnyOf<Sets...>& any, uint8x16_t data, uint8x16_t previous) {
    return hitsOfEachNeon(any, data, previous, std::index_sequence_for<Sets...>{});
}

// One chunk's marks of each set; before points at the bytes one before at's
// (they are not loaded for sets that do not look back).
template <class... Sets>
inline void markChunkNeon(const std::uint8_t* at, const std::uint8_t* before, std::uint64_t* bits,
                          const Sets&... sets) {
    uint8x16_t data[4], previous[4];
    for (std::size_t lane = 0; lane < 4; ++lane) {
        data[lane] = neon::load(at + 16 * lane);
        previous[lane] = neon::load(before + 16 * lane);
    }
    std::size_t set = 0;
    ((bits[set++] = neon::bitsOfFour(hitsNeon(sets, data[0], previous[0]), hitsNeon(sets, data[1], previous[1]),
                                     hitsNeon(sets, data[2], previous[2]), hitsNeon(sets, data[3], previous[3]))),
     ...);
}

template <class... Sets>
void markSetsNeon(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                  std::uint64_t* const* marks, const Sets&... sets) {
    constexpr std::size_t kSets = sizeof...(Sets);
    constexpr bool kLooksBackAtAll = (kLooksBack<Sets> || ...);
    std::size_t chunk = firstChunk;
    if constexpr (kLooksBackAtAll) {
        if (chunk == 0 && chunk < endChunk) {  // the bytes before the first are a stand-in, set right after
            std::uint8_t before[kMarkChunkBytes];
            before[0] = 0;
            std::copy(bytes, bytes + kMarkChunkBytes - 1, before + 1);
            std::uint64_t bits[kSets] = {};
            markChunkNeon(bytes, before, bits, sets...);
            markFirstByteAlone(bits, bytes[0], sets...);
            for (std::size_t set = 0; set < kSets; ++set) marks[set][0] = bits[set];
            ++chunk;
        }
    }
    for (; chunk < endChunk; ++chunk) {
        std::uint64_t bits[kSets] = {};
        const std::uint8_t* at = bytes + chunk * kMarkChunkBytes;
        markChunkNeon(at, kLooksBackAtAll ? at - 1 : at, bits, sets...);  // chunk 0 was marked above
        for (std::size_t set = 0; set < kSets; ++set) marks[set][chunk] = bits[set];
    }
}

template <std::uint8_t... Stops>
void markStopsNeon(StopSet<Stops...> stops, const std::uint8_t* bytes, std::size_t firstChunk,
                   std::size_t endChunk, std::uint64_t* marks) {
    markSetsNeon(bytes, firstChunk, endChunk, &marks, stops);
}
#endif

#if defined(TALLYVOX_X86)
// Half the instructions of SSE2, on the processors that have it.
inline bool hasAvx2() {
    __builtin_cpu_init();  // may run before the library's own start-up has asked
    return __builtin_cpu_supports("avx2");
}

template <std::uint8_t... Stops>
__attribute__((target("avx2"))) __m256i hitsAvx2(StopSet<Stops...>, __m256i data, __m256i) {
    return (_mm256_cmpeq_epi8(data, _mm256_set1_epi8(static_cast<char>(Stops))) | ...);
}
__attribute__((target("avx2"))) inline __m256i hitsAvx2(OneByte set, __m256i data, __m256i) {
    return _mm256_cmpeq_epi8(data, _mm256_set1_epi8(static_cast<char>(set.byte)));
}
template <std::uint8_t Byte, std::uint8_t Before>
__attribute__((target("avx2"))) __m256i hitsAvx2(NotAfter<Byte, Before>, __m256i data, __m256i previous) {
    return _mm256_andnot_si256(_mm256_cmpeq_epi8(previous, _mm256_set1_epi8(static_cast<char>(Before))),
                               _mm256_cmpeq_epi8(data, _mm256_set1_epi8(static_cast<char>(Byte))));
}
template <class... Sets, std::size_t... Each>
__attribute__((target("avx2"))) __m256i hitsOfEachAvx2(const AnyOf<Sets...>& any, __m256i data, __m256i previous,
                                                       std::index_sequence<Each...>) {
    return (hitsAvx2(std::get<Each>(any.sets), data, previous) | ...);
}
template <class... Sets>
__attribute__((target("avx2"))) __m256i hitsAvx2(const AnyOf<Sets...>& any, __m256i data, __m256i previous) {
    return hitsOfEachAvx2(any, data, previous, std::index_sequence_for<Sets...>{});
}

// One chunk's marks of each set; before points at the bytes one before at's.
template <class... Sets>
__attribute__((target("avx2"))) inline void markChunkAvx2(const std::uint8_t* at, const std::uint8_t* before,
                                                          std::uint64_t* bits, const Sets&... sets) {
    for (std::size_t lane = 0; lane < 2; ++lane) {
        const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * lane));
        const __m256i previous = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before + 32 * lane));
        std::size_t set = 0;
        ((bits[set++] |= std::uint64_t(unsigned(_mm256_movemask_epi8(hitsAvx2(sets, data, previous)))) << (32 * lane)),
         ...);
    }
}

template <class... Sets>
__attribute__((target("avx2"))) void markSetsAvx2(const std::uint8_t* bytes, std::size_t firstChunk,
                                                  std::size_t endChunk, std::uint64_t* const* marks,
                                                  const Sets&... sets) {
    constexpr std::size_t kSets = sizeof...(Sets);
    constexpr bool kLooksBackAtAll = (kLooksBack<Sets> || ...);
    std::size_t chunk = firstChunk;
    if constexpr (kLooksBackAtAll) {
        if (chunk == 0 && chunk < endChunk) {  // the bytes before the first are a stand-in, set right after
            std::uint8_t before[kMarkChunkBytes];
            before[0] = 0;
            std::copy(bytes, bytes + kMarkChunkBytes - 1, before + 1);
            std::uint64_t bits[kSets] = {};
            markChunkAvx2(bytes, before, bits, sets...);
            markFirstByteAlone(bits, bytes[0], sets...);
            for (std::size_t set = 0; set < kSets; ++set) marks[set][0] = bits[set];
            ++chunk;
        }
    }
    for (; chunk < endChunk; ++chunk) {
        std::uint64_t bits[kSets] = {};
        const std::uint8_t* at = bytes + chunk * kMarkChunkBytes;
        markChunkAvx2(at, kLooksBackAtAll ? at - 1 : at, bits, sets...);  // chunk 0 was marked above
        for (std::size_t set = 0; set < kSets; ++set) marks[set][chunk] = bits[set];
    }
}

template <std::uint8_t... Stops>
__attribute__((target("avx2"))) void markStopsAvx2(StopSet<Stops...> stops, const std::uint8_t* bytes,
                                                   std::size_t firstChunk, std::size_t endChunk,
                                                   std::uint64_t* marks) {
    markSetsAvx2(bytes, firstChunk, endChunk, &marks, stops);
}
#else
inline bool hasAvx2() { return false; }
#endif

}  // namespace tallyvox::platform::bytes
