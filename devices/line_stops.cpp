#include "devices/line_stops.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TALLYVOX_X86 1
#endif

namespace tallyvox::devices {
namespace {

constexpr std::uint8_t kStops[] = {13, ',', 10, 0, 26};

void markPlain(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk, std::uint64_t* marks) {
    for (std::size_t chunk = firstChunk; chunk < endChunk; ++chunk) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < kMarkChunkBytes; ++i) {
            const std::uint8_t byte = bytes[chunk * kMarkChunkBytes + i];
            for (const std::uint8_t stop : kStops)
                if (byte == stop) bits |= std::uint64_t{1} << i;
        }
        marks[chunk] = bits;
    }
}

#if defined(TALLYVOX_X86) && defined(__SSE2__)
// SSE2 is part of every x86-64 processor.
void markSse2(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk, std::uint64_t* marks) {
    const __m128i carriageReturn = _mm_set1_epi8(13), comma = _mm_set1_epi8(','), lineFeed = _mm_set1_epi8(10),
                  zero = _mm_setzero_si128(), endMark = _mm_set1_epi8(26);
    for (std::size_t chunk = firstChunk; chunk < endChunk; ++chunk) {
        std::uint64_t bits = 0;
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + chunk * kMarkChunkBytes) + lane);
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(data, carriageReturn), _mm_cmpeq_epi8(data, comma)),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(data, lineFeed), _mm_cmpeq_epi8(data, zero)),
                             _mm_cmpeq_epi8(data, endMark)));
            bits |= std::uint64_t(unsigned(_mm_movemask_epi8(hits))) << (16 * lane);
        }
        marks[chunk] = bits;
    }
}
#endif

#if defined(TALLYVOX_X86)
// Half the instructions of SSE2, on the processors that have it (checked at run time).
__attribute__((target("avx2"))) void markAvx2(const std::uint8_t* bytes, std::size_t firstChunk,
                                              std::size_t endChunk, std::uint64_t* marks) {
    const __m256i carriageReturn = _mm256_set1_epi8(13), comma = _mm256_set1_epi8(','),
                  lineFeed = _mm256_set1_epi8(10), zero = _mm256_setzero_si256(), endMark = _mm256_set1_epi8(26);
    for (std::size_t chunk = firstChunk; chunk < endChunk; ++chunk) {
        std::uint64_t bits = 0;
        for (std::size_t lane = 0; lane < 2; ++lane) {
            const __m256i data =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + chunk * kMarkChunkBytes) + lane);
            const __m256i hits = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(data, carriageReturn), _mm256_cmpeq_epi8(data, comma)),
                _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(data, lineFeed), _mm256_cmpeq_epi8(data, zero)),
                                _mm256_cmpeq_epi8(data, endMark)));
            bits |= std::uint64_t(unsigned(_mm256_movemask_epi8(hits))) << (32 * lane);
        }
        marks[chunk] = bits;
    }
}

bool hasAvx2() {
    __builtin_cpu_init();  // may run before the library's own start-up has asked
    return __builtin_cpu_supports("avx2");
}
#endif

LineStopMarker fastestMarker() {
    const std::vector<LineStopMarking> ways = availableLineStopMarkings();
    return ways.back().mark;
}

}  // namespace

std::vector<LineStopMarking> availableLineStopMarkings() {
    std::vector<LineStopMarking> ways{{"plain", markPlain}};
#if defined(TALLYVOX_X86) && defined(__SSE2__)
    ways.push_back({"sse2", markSse2});
#endif
#if defined(TALLYVOX_X86)
    if (hasAvx2()) ways.push_back({"avx2", markAvx2});
#endif
    return ways;
}

void markLineStops(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::uint64_t* marks) {
    static const LineStopMarker mark = fastestMarker();
    if (from >= to) return;
    mark(bytes, from / kMarkChunkBytes, (to + kMarkChunkBytes - 1) / kMarkChunkBytes, marks);
}

}  // namespace tallyvox::devices
