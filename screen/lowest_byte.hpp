// The lowest byte of a text, many bytes at a time: a text with no byte below
// a bound has none of the control codes there, which most written texts are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tallyvox::screen {

inline std::uint8_t lowestByte(const std::uint8_t* bytes, std::size_t length) {
    constexpr std::size_t kChunk = 16;  // a fixed count the compiler turns into vector minimums
    std::uint8_t lowest = 255;
    const auto takeChunk = [&lowest](const std::uint8_t* at) {
        for (std::size_t i = 0; i < kChunk; ++i) lowest = std::min(lowest, at[i]);
    };
    if (length < kChunk) {
        for (std::size_t i = 0; i < length; ++i) lowest = std::min(lowest, bytes[i]);
        return lowest;
    }
    for (std::size_t at = 0; at + kChunk <= length; at += kChunk) takeChunk(bytes + at);
    takeChunk(bytes + length - kChunk);  // the last chunk overlaps: a byte taken twice changes no minimum
    return lowest;
}

}  // namespace tallyvox::screen
