// The processor's vector registers as lanes of bytes, each a small struct of
// the same few operations, so that a scan is written once over a lane and
// runs on every lane the build has. Adding a processor's lane is adding one
// struct here.
//
//   kBytes            how many bytes one lane holds
//   Vector            the register type
//   load(at)          kBytes bytes from at, any alignment
//   splat(byte)       every byte of the lane the same
//   equal(a, b)       all ones in each byte where a and b are equal, else zero
//   either(a, b)      bitwise or
//   butNot(a, b)      a and not b
//   none()            all zero
//   lowest(a, b)      the lower of each pair of bytes (unsigned)
//   lowestOf(a)       the lowest byte of the lane
//   bits(a)           bit i set for each byte i of a compare result that is all ones
//
// A lane may also give
//   lookUp(table, a)  the byte of table (sixteen bytes, loaded by tableOf) at
//                     the low four bits of each byte of a, or 0 where its top bit is set
//   bitsOfChunk(r)    bits() of the 64 / kBytes compare results of a chunk at
//                     once, result k's at bits k * kBytes and up, where that
//                     costs fewer instructions than one lane at a time
//
// The base lane also counts, a byte of counts for each byte of the lane:
//   countUp(c, r)     c with one added to each byte where the compare result r is all ones
//   sumOf(c)          the bytes of c added up (each at most 255)
//
// The base lane is the one every processor of the build's kind has (SSE2 on
// x86-64, NEON on 64-bit ARM): the searches of byte_scan.hpp use it unasked. The wide lane
// (AVX2) exists only in a file built for it, and runs only where the
// processor has it (lane_choice.hpp asks).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace tallyvox::platform::bytes {

#if defined(__SSE2__)
struct Sse2Lane {
    using Vector = __m128i;
    static constexpr std::size_t kBytes = 16;
    static constexpr const char* kName = "sse2";

    static Vector load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static Vector splat(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
    static Vector equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static Vector butNot(Vector a, Vector b) { return _mm_andnot_si128(b, a); }
    static Vector none() { return _mm_setzero_si128(); }
    static Vector lowest(Vector a, Vector b) { return _mm_min_epu8(a, b); }
    static std::uint8_t lowestOf(Vector a) {
        a = _mm_min_epu8(a, _mm_srli_si128(a, 8));
        a = _mm_min_epu8(a, _mm_srli_si128(a, 4));
        a = _mm_min_epu8(a, _mm_srli_si128(a, 2));
        a = _mm_min_epu8(a, _mm_srli_si128(a, 1));
        return std::uint8_t(_mm_cvtsi128_si32(a));
    }
    static std::uint64_t bits(Vector a) { return unsigned(_mm_movemask_epi8(a)); }
    static Vector countUp(Vector counts, Vector result) { return _mm_sub_epi8(counts, result); }  // all ones is -1
    static std::size_t sumOf(Vector counts) {
        const __m128i halves = _mm_sad_epu8(counts, _mm_setzero_si128());  // two sums of eight bytes, each below 2^16
        return std::size_t(_mm_cvtsi128_si32(halves)) + std::size_t(_mm_extract_epi16(halves, 4));
    }
};
using BaseLane = Sse2Lane;
#define TALLYVOX_HAS_BASE_LANE 1
#endif

#if defined(__aarch64__) && defined(__ARM_NEON)
// NEON has no instruction that gathers one bit of each byte: each byte keeps
// its own bit of eight, and pairwise sums bring eight bytes' bits into one
// byte, three rounds for a lane and the same three for four lanes at once.
struct NeonLane {
    using Vector = uint8x16_t;
    static constexpr std::size_t kBytes = 16;
    static constexpr const char* kName = "neon";

    static Vector load(const std::uint8_t* at) { return vld1q_u8(at); }
    static Vector splat(std::uint8_t byte) { return vdupq_n_u8(byte); }
    static Vector equal(Vector a, Vector b) { return vceqq_u8(a, b); }
    static Vector either(Vector a, Vector b) { return vorrq_u8(a, b); }
    static Vector butNot(Vector a, Vector b) { return vbicq_u8(a, b); }
    static Vector none() { return vdupq_n_u8(0); }
    static Vector lowest(Vector a, Vector b) { return vminq_u8(a, b); }
    static std::uint8_t lowestOf(Vector a) { return vminvq_u8(a); }
    static std::uint64_t bits(Vector a) {
        Vector sums = vandq_u8(a, weights());
        sums = vpaddq_u8(sums, sums);
        sums = vpaddq_u8(sums, sums);
        sums = vpaddq_u8(sums, sums);
        return vgetq_lane_u16(vreinterpretq_u16_u8(sums), 0);
    }
    static std::uint64_t bitsOfChunk(const Vector (&results)[4]) {
        const Vector low = vpaddq_u8(vandq_u8(results[0], weights()), vandq_u8(results[1], weights()));
        const Vector high = vpaddq_u8(vandq_u8(results[2], weights()), vandq_u8(results[3], weights()));
        const Vector quarters = vpaddq_u8(low, high);
        return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quarters, quarters)), 0);
    }

    static Vector countUp(Vector counts, Vector result) { return vsubq_u8(counts, result); }  // all ones is 255
    static std::size_t sumOf(Vector counts) { return vaddlvq_u8(counts); }

private:
    static Vector weights() { return Vector{1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128}; }
};
using BaseLane = NeonLane;
#define TALLYVOX_HAS_BASE_LANE 1
#endif

#if defined(__AVX2__)
// It pays: `make bench` (bench_scan, markLineStopsBy) marks a window's line
// stops at 40 GB/s on this lane against 20 GB/s on SSE2's (2.1 GB/s plain).
struct Avx2Lane {
    using Vector = __m256i;
    static constexpr std::size_t kBytes = 32;
    static constexpr const char* kName = "avx2";

    static Vector load(const std::uint8_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    static Vector splat(std::uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
    static Vector equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    static Vector either(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static Vector butNot(Vector a, Vector b) { return _mm256_andnot_si256(b, a); }
    static Vector none() { return _mm256_setzero_si256(); }
    static Vector lowest(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
    static std::uint8_t lowestOf(Vector a) {
        __m128i half = _mm_min_epu8(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
        half = _mm_min_epu8(half, _mm_srli_si128(half, 8));
        half = _mm_min_epu8(half, _mm_srli_si128(half, 4));
        half = _mm_min_epu8(half, _mm_srli_si128(half, 2));
        half = _mm_min_epu8(half, _mm_srli_si128(half, 1));
        return std::uint8_t(_mm_cvtsi128_si32(half));
    }
    static std::uint64_t bits(Vector a) { return std::uint32_t(_mm256_movemask_epi8(a)); }
    static Vector tableOf(const std::uint8_t* sixteen) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen)));
    }
    static Vector lookUp(Vector table, Vector a) { return _mm256_shuffle_epi8(table, a); }
};
using WideLane = Avx2Lane;
#define TALLYVOX_HAS_WIDE_LANE 1
#endif

}  // namespace tallyvox::platform::bytes
