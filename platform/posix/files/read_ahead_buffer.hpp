// The large pieces a regular file is read from the system in; the callers'
// blocks are handed out of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tallyvox::platform::posix {

// What is read from the system at once for a regular file. Fixed, so the
// memory stays the same whatever the file's size; small enough to stay in the
// processor's second-level cache while its blocks are handed out, large enough
// that the system calls cost next to nothing.
constexpr std::size_t kReadAheadBytes = 256 * 1024;

// A piece starts on a page: the kernel copies a file's bytes into a buffer
// that does not start on a cache line several times slower (on the processors
// whose string moves favour aligned targets), and a plain allocation of this
// size starts 16 bytes into its page.
struct alignas(4096) ReadAheadBuffer {
    std::array<std::uint8_t, kReadAheadBytes> bytes;
};

}  // namespace tallyvox::platform::posix
