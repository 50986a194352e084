// Finding the next byte that matters in a block: the item reader hands out the
// bytes before it as one run instead of looking at them one by one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallyvox::devices {

// The index of the first byte in [begin, begin + count) that is one of Stops,
// or count when there is none.
template <std::uint8_t... Stops>
inline std::size_t findFirstOf(const std::uint8_t* begin, std::size_t count) {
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
    for (; i < count; ++i) {
        const std::uint8_t byte = begin[i];
        if (((byte == Stops) || ...)) return i;
    }
    return count;
}

// The first marked index at or after from and below limit, or limit. The 64
// marks from `from` on are looked at together, so an item shorter than that
// costs no loop, wherever it lies in the words.
// Pre: the last word is a pad that is never marked, and limit lies below it.
template <std::size_t Words>
inline std::size_t nextMarked(const std::array<std::uint64_t, Words>& bits, std::size_t from, std::size_t limit) {
    if (from >= limit) return limit;
    std::size_t word = from / 64;
    const unsigned shift = from % 64;
    // (next << 1) << (63 - shift) is next << (64 - shift), and 0 for shift 0.
    const std::uint64_t ahead = (bits[word] >> shift) | ((bits[word + 1] << 1) << (63 - shift));
    if (ahead != 0) [[likely]] {
        const std::size_t at = from + static_cast<std::size_t>(__builtin_ctzll(ahead));
        return at < limit ? at : limit;
    }
    // None of the 64 bytes from `from` is marked; the rest of the next word may be.
    std::uint64_t pending = 0;
    while (pending == 0) {
        if (++word == Words) return limit;
        pending = bits[word];
    }
    const std::size_t at = word * 64 + static_cast<std::size_t>(__builtin_ctzll(pending));
    return at < limit ? at : limit;
}

}  // namespace tallyvox::devices
