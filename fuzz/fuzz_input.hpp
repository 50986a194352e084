// The fuzzer's bytes taken apart into the choices of one case: a byte at a
// time, a number in a range, a piece of given length. Past the end every
// choice is 0 and every piece empty, so any input is a whole case.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tallyvox::fuzzing {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::size_t left() const { return size_ - at_; }

    std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }

    // 0 to bound - 1 (bound at most 65536).
    unsigned below(unsigned bound) {
        const unsigned value = bound > 256 ? unsigned(byte()) << 8 | byte() : byte();
        return bound == 0 ? 0 : value % bound;
    }

    std::string piece(std::size_t length) {
        length = std::min(length, left());
        std::string text(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return text;
    }

    // Everything up to the next byte equal to end (which is consumed), or the rest.
    std::string pieceUntil(std::uint8_t end) {
        std::string text;
        while (!empty()) {
            const std::uint8_t next = byte();
            if (next == end) break;
            text += char(next);
        }
        return text;
    }

    std::string rest() { return piece(left()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Ends the process with a message that the fuzzer shows with the input.
[[noreturn]] void fail(const char* what);

}  // namespace tallyvox::fuzzing
