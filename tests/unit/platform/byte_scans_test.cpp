// The byte scans' vector bodies (SSE2 and AVX2 on x86-64, NEON on arm64)
// against plain loops, at every length up to several lanes and every place of
// the first byte against a 64-byte boundary. The bytes around each run hold
// stops too, so a body that counts a byte it may read but does not own is caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "devices/line_stops.hpp"
#include "platform/byte_scan.hpp"

namespace tallyvox::platform::bytes {
namespace {

using Stops = StopSet<',', 13, 10>;
constexpr std::size_t kLongest = 160;  // ten lanes of sixteen, five of thirty-two
constexpr std::size_t kAlignments = 64;
constexpr std::size_t kMargin = 64;    // readable bytes before and after every run

// A buffer whose first byte lies on a 64-byte boundary, so that run start
// `margin + alignment` has that alignment.
struct Buffer {
    std::vector<std::uint8_t> storage = std::vector<std::uint8_t>(kMargin + kAlignments + kLongest + kMargin + 64);
    std::uint8_t* base() {
        const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
        return storage.data() + (64 - address % 64) % 64;
    }
    std::uint8_t* runAt(std::size_t alignment) { return base() + kMargin + alignment; }
    std::size_t usable() const { return storage.size() - 64; }
};

std::size_t plainFirst(const std::uint8_t* run, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (Stops::holds(run[i])) return i;
    return count;
}
std::size_t plainLast(const std::uint8_t* run, std::size_t count) {
    for (std::size_t i = count; i > 0; --i)
        if (Stops::holds(run[i - 1])) return i - 1;
    return count;
}

// Fills the buffer: stops now and then (or never), everything else plain letters and high bytes.
void fill(Buffer& buffer, std::mt19937& random, unsigned stopOneIn) {
    static constexpr std::uint8_t kOthers[] = {'a', ' ', 9, 0, 26, 255, 128, 44 + 1, 13 - 1, 10 + 1};
    std::uint8_t* at = buffer.base();
    for (std::size_t i = 0; i < buffer.usable(); ++i)
        at[i] = stopOneIn != 0 && random() % stopOneIn == 0 ? ",\r\n"[random() % 3] : kOthers[random() % 10];
}

// Every search at every length and alignment, the room around the run wide
// open, shut, or anything between, on bytes with no stop, a few, and many.
TEST(ByteScans, SearchesAgreeWithPlainLoopsAtEveryLengthAndAlignment) {
    std::mt19937 random(2027);
    Buffer buffer;
    for (const unsigned stopOneIn : {0u, 97u, 13u, 3u}) {
        for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
            for (std::size_t count = 0; count <= kLongest; ++count) {
                fill(buffer, random, stopOneIn);
                std::uint8_t* run = buffer.runAt(alignment);
                const std::size_t first = plainFirst(run, count), last = plainLast(run, count);
                ASSERT_EQ(findFirstOf(Stops{}, run, count), first) << alignment << " " << count;
                for (const std::size_t room : {count, count + 1, count + 15, count + kMargin})
                    ASSERT_EQ(findFirstOfInRoom(Stops{}, run, count, room), first)
                        << alignment << " " << count << " room " << room;
                for (const std::size_t roomBefore : {std::size_t{0}, std::size_t{1}, std::size_t{15}, kMargin})
                    ASSERT_EQ(findLastOf(Stops{}, run, count, roomBefore), last)
                        << alignment << " " << count << " room before " << roomBefore;
            }
        }
    }
}

// A single stop in each place of each run: the first and the last search find
// exactly it, wherever the run starts.
TEST(ByteScans, ALoneStopIsFoundInEveryPlace) {
    Buffer buffer;
    for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
        for (std::size_t count = 1; count <= 80; ++count) {
            for (std::size_t place = 0; place < count; ++place) {
                std::fill(buffer.storage.begin(), buffer.storage.end(), std::uint8_t{'a'});
                std::uint8_t* run = buffer.runAt(alignment);
                run[place] = 13;
                ASSERT_EQ(findFirstOfInRoom(Stops{}, run, count, count), place) << alignment << " " << count;
                ASSERT_EQ(findFirstOf(Stops{}, run, count), place) << alignment << " " << count;
                ASSERT_EQ(findLastOf(Stops{}, run, count, kMargin), place) << alignment << " " << count;
            }
        }
    }
}

// The lowest byte and the comparison of two runs, whichever byte is the
// lowest or differs, at every length and alignment of both runs.
TEST(ByteScans, LowestByteAndSameBytesAgreeWithPlainLoops) {
    std::mt19937 random(2028);
    Buffer left, right;
    for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
        for (std::size_t count = 0; count <= kLongest; ++count) {
            std::uint8_t* run = left.runAt(alignment);
            std::uint8_t* other = right.runAt((alignment * 7) % kAlignments);
            for (std::size_t i = 0; i < left.usable(); ++i) left.base()[i] = std::uint8_t(32 + random() % 200);
            std::fill(run - kMargin, run, std::uint8_t{0});  // lower bytes around, never counted
            std::fill(run + count, run + count + kMargin, std::uint8_t{0});
            std::copy(run, run + count, other);
            ASSERT_EQ(lowestByte(run, count), count == 0 ? 255 : *std::min_element(run, run + count)) << count;
            ASSERT_TRUE(sameBytes(run, other, count)) << alignment << " " << count;
            for (std::size_t place = 0; place < count; ++place) {
                const std::uint8_t kept = run[place];
                run[place] = std::uint8_t(random() % 32);  // below every byte around it, and never the one it was
                ASSERT_EQ(lowestByte(run, count), *std::min_element(run, run + count))
                    << alignment << " " << count << " " << place;
                ASSERT_FALSE(sameBytes(run, other, count)) << alignment << " " << count << " " << place;
                run[place] = kept;
            }
        }
    }
}

// Every way of marking, from every first chunk of a buffer shifted by every
// alignment, gives the plain way's marks; the pass stops' look back at the
// byte before each chunk included.
TEST(ByteScans, EveryMarkingAgreesWithThePlainOneAtEveryAlignment) {
    constexpr std::size_t kChunks = 6;
    std::mt19937 random(2029);
    const std::vector<devices::LineStopMarking> lineWays = devices::availableLineStopMarkings();
    const std::vector<devices::PassStopMarking> passWays = devices::availablePassStopMarkings();
    ASSERT_STREQ(lineWays.front().name, "plain");
    ASSERT_STREQ(passWays.front().name, "plain");
#if defined(__aarch64__)
    ASSERT_EQ(lineWays.size(), 2u) << "arm64 marks by NEON too";
    EXPECT_STREQ(lineWays.back().name, "neon");
    EXPECT_STREQ(passWays.back().name, "neon");
#endif
    static constexpr std::uint8_t kCommon[] = {13, ',', 10, 0, 26, '"', 'F', 'a', ' ', 9, 255};
    std::vector<std::uint8_t> storage(kChunks * kMarkChunkBytes + 2 * kAlignments);
    for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
        for (int round = 0; round < 8; ++round) {
            for (auto& byte : storage) byte = random() % 3 ? kCommon[random() % 11] : std::uint8_t(random());
            const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
            const std::uint8_t* bytes = storage.data() + (64 - address % 64) % 64 + alignment;
            const std::size_t firstChunk = random() % kChunks;
            const std::size_t endChunk = firstChunk + 1 + random() % (kChunks - firstChunk);
            const std::uint8_t watched = round % 2 ? 'F' : std::uint8_t(random());
            std::vector<std::uint64_t> expected(kChunks, 0x5a5a), got(kChunks);
            lineWays.front().mark(bytes, firstChunk, endChunk, expected.data());
            for (const auto& way : lineWays) {
                std::fill(got.begin(), got.end(), 0x5a5a);
                way.mark(bytes, firstChunk, endChunk, got.data());
                ASSERT_EQ(got, expected) << way.name << ", alignment " << alignment << ", chunks " << firstChunk;
            }
            std::fill(expected.begin(), expected.end(), 0x5a5a);
            passWays.front().mark(bytes, firstChunk, endChunk, watched, expected.data());
            for (const auto& way : passWays) {
                std::fill(got.begin(), got.end(), 0x5a5a);
                way.mark(bytes, firstChunk, endChunk, watched, got.data());
                ASSERT_EQ(got, expected) << way.name << ", alignment " << alignment << ", chunks " << firstChunk;
            }
        }
    }
}

// The count of the stops in a run, at every length and alignment, whatever
// the room after it; and the bits of a word counted the plain way.
TEST(ByteScans, CountsAgreeWithAPlainLoopAtEveryLengthAndAlignment) {
    std::mt19937 random(2028);
    Buffer buffer;
    for (const unsigned stopOneIn : {0u, 97u, 13u, 3u, 1u}) {
        for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
            for (std::size_t count = 0; count <= kLongest; ++count) {
                fill(buffer, random, stopOneIn);
                const std::uint8_t* run = buffer.runAt(alignment);
                const auto plain = std::size_t(std::count_if(run, run + count, [](std::uint8_t b) { return Stops::holds(b); }));
                for (const std::size_t room : {count, count + 1, count + 15, count + kMargin})
                    ASSERT_EQ(countOfInRoom(Stops{}, run, count, room), plain)
                        << alignment << " " << count << " room " << room;
            }
        }
    }
    // Runs long enough that the lanes' counts must be added up on the way, every byte a stop or none.
    std::vector<std::uint8_t> longRun(9000);
    for (const std::size_t count : {std::size_t{255 * 16 - 1}, std::size_t{255 * 16}, std::size_t{255 * 16 + 1},
                                    std::size_t{255 * 64 / 2 + 17}, longRun.size()})
        for (const std::uint8_t byte : {std::uint8_t{','}, std::uint8_t{'a'}, std::uint8_t{13}}) {
            std::fill(longRun.begin(), longRun.end(), byte);
            const std::size_t expected = Stops::holds(byte) ? std::min(count, longRun.size()) : 0;
            ASSERT_EQ(countOfInRoom(Stops{}, longRun.data(), std::min(count, longRun.size()), longRun.size()), expected)
                << count << " of " << int(byte);
        }
    for (int round = 0; round < 10000; ++round) {
        const std::uint64_t word = std::uint64_t(random()) << 32 | random();
        const std::uint64_t sparse = word & (std::uint64_t(random()) << 32 | random()) & std::uint64_t(random());
        for (const std::uint64_t bits : {word, sparse, ~word, std::uint64_t{0}, ~std::uint64_t{0}})
            ASSERT_EQ(bitsSet(bits), std::size_t(std::popcount(bits))) << bits;
    }
}

}  // namespace
}  // namespace tallyvox::platform::bytes
