// Every way of marking the line stops that this machine runs gives the marks of
// the plain byte-by-byte way, and the plain way marks exactly the five stops.
#include "devices/line_stops.hpp"
#include "devices/window_pass.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tallyvox::devices {
namespace {

// The length in chunks of the random buffers below. A chunk is 64 bytes with one bit each in a
// 64-bit mark word, so such a buffer is 4096 bytes.
constexpr std::size_t kChunks = 64;

TEST(LineStops, ThePlainWayMarksTheFiveStopsAndNothingElse) {
    const std::vector<LineStopMarking> ways = availableLineStopMarkings();
    // The tests that compare ways use the first of the list as their reference, so its place
    // matters and not only its presence.
    ASSERT_STREQ(ways.front().name, "plain");
    // Every byte value in each place of a chunk: 256 chunks, byte b at place b % 64.
    std::vector<std::uint8_t> bytes(256 * kMarkChunkBytes, 'a');
    // The filler 'a' is not a stop, so a word can have at most its one bit: the comma, 44, lies in
    // chunk 44 at place 44, and byte 200 in chunk 200 at place 8, where no mark may appear.
    for (std::size_t value = 0; value < 256; ++value) bytes[value * kMarkChunkBytes + value % kMarkChunkBytes] = std::uint8_t(value);
    std::vector<std::uint64_t> marks(256);
    ways.front().mark(bytes.data(), 0, 256, marks.data());
    for (std::size_t value = 0; value < 256; ++value) {
        const bool stop = value == 13 || value == ',' || value == 10 || value == 0 || value == 26;
        const std::uint64_t expected = stop ? std::uint64_t{1} << (value % kMarkChunkBytes) : 0;
        EXPECT_EQ(marks[value], expected) << "byte " << value;
    }
}

TEST(LineStops, EveryWayAgreesWithThePlainOne) {
    std::mt19937 random(1990);
    // Purely random bytes would be a stop only 5 times in 256. Half the bytes come from this list
    // instead, which mixes the five stops with four bytes that must stay unmarked.
    const std::array<std::uint8_t, 9> common = {13, ',', 10, 0, 26, 'a', ' ', 9, 255};
    const std::vector<LineStopMarking> ways = availableLineStopMarkings();
    for (int round = 0; round < 50; ++round) {
        std::vector<std::uint8_t> bytes(kChunks * kMarkChunkBytes);
        for (auto& byte : bytes)
            byte = random() % 2 ? std::uint8_t(random()) : common[random() % common.size()];
        const std::size_t first = random() % kChunks;
        // The range is half open and may be empty: with first at 60, end falls between 60 and 64.
        const std::size_t end = first + random() % (kChunks - first + 1);
        // The odd starting value shows which words were written. A way that writes outside first
        // to end, or leaves out a word inside it, differs from the plain result.
        std::vector<std::uint64_t> expected(kChunks, 0x5a5a), got(kChunks, 0x5a5a);
        ways.front().mark(bytes.data(), first, end, expected.data());
        for (const auto& way : ways) {
            // Filled afresh for each way, or a word that one way failed to write would still hold
            // the right marks of the way before.
            std::fill(got.begin(), got.end(), 0x5a5a);
            way.mark(bytes.data(), first, end, got.data());
            EXPECT_EQ(got, expected) << way.name << ", chunks " << first << " to " << end;
        }
    }
}

TEST(LineStops, TheChosenWayMarksEveryChunkTouchedByTheRange) {
    std::vector<std::uint8_t> bytes(4 * kMarkChunkBytes, 13);
    std::vector<std::uint64_t> marks(4, 0);
    // Bytes 70 to 129 lie in chunks 70 / 64 = 1 and 129 / 64 = 2. Both words come out full, as
    // whole chunks are marked, including bytes 64 to 69 and 130 to 191 outside the range.
    markLineStops(bytes.data(), 70, 130, marks.data());  // chunks 1 and 2
    EXPECT_EQ(marks, (std::vector<std::uint64_t>{0, ~std::uint64_t{0}, ~std::uint64_t{0}, 0}));
    // Position 200 is in chunk 3, whose word is still zero from the start, so rounding an empty
    // range out to its chunk would show here.
    markLineStops(bytes.data(), 200, 200, marks.data());  // an empty range marks nothing
    EXPECT_EQ(marks[3], 0u);
}

}  // namespace
}  // namespace tallyvox::devices

namespace tallyvox::devices {
namespace {

// The plain way, byte by byte: the pass stops of the watched byte.
std::uint64_t passStopsOf(const std::vector<std::uint8_t>& bytes, std::size_t chunk, std::uint8_t watched) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kMarkChunkBytes; ++i) {
        const std::size_t at = chunk * kMarkChunkBytes + i;
        const std::uint8_t byte = bytes[at];
        // The byte before may belong to the previous chunk: for place 0 of chunk 1 this looks at
        // byte 63. A line feed at the very start of the buffer has nothing before it and counts as
        // lone.
        const bool loneLineFeed = byte == 10 && (at == 0 || bytes[at - 1] != 13);
        if (byte == watched || byte == '"' || byte == 0 || byte == 26 || loneLineFeed) bits |= std::uint64_t{1} << i;
    }
    return bits;
}

TEST(PassStops, EveryWayMarksThePassStopsOfTheWatchedByte) {
    std::mt19937 random(1991);
    const std::array<std::uint8_t, 11> common = {13, ',', 10, 0, 26, '"', 'F', 'a', ' ', 9, 255};
    const std::vector<PassStopMarking> ways = availablePassStopMarkings();
    ASSERT_STREQ(ways.front().name, "plain");
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> bytes(kChunks * kMarkChunkBytes);
        for (auto& byte : bytes) byte = random() % 4 ? common[random() % common.size()] : std::uint8_t(random());
        // Odd rounds watch 'F', even rounds any byte, which may itself be a stop already or a
        // carriage return, otherwise left unmarked.
        const std::uint8_t watched = round % 2 ? 'F' : std::uint8_t(random());
        const std::size_t first = random() % 3 == 0 ? 0 : random() % kChunks;  // chunk 0 has no byte before it
        const std::size_t end = first + random() % (kChunks - first + 1);
        std::vector<std::uint64_t> expected(kChunks, 0x5a5a);
        // The reference is computed here and not taken from the first way, so the plain way is
        // tested along with the others. Words outside the range keep their starting value.
        for (std::size_t chunk = first; chunk < end; ++chunk) expected[chunk] = passStopsOf(bytes, chunk, watched);
        for (const auto& way : ways) {
            std::vector<std::uint64_t> marks(kChunks, 0x5a5a);
            way.mark(bytes.data(), first, end, watched, marks.data());
            EXPECT_EQ(marks, expected) << way.name << ", chunks " << first << " to " << end;
        }
    }
}

// The vector searches over runs of every length and place, against a plain loop.
TEST(ByteSearches, FindTheFirstAndLastStopInARunWhateverTheRoomAroundIt) {
    using Ends = platform::bytes::StopSet<',', 13, 10>;
    std::mt19937 random(1992);
    // A run starts at 199 at the latest and has at most 79 bytes, so it ends by 278 and leaves at
    // least 22 bytes of room behind it.
    std::vector<std::uint8_t> bytes(300);
    for (int round = 0; round < 2000; ++round) {
        for (auto& byte : bytes) byte = random() % 12 == 0 ? ",\r\n"[random() % 3] : 'a';
        const std::size_t from = random() % 200, count = random() % 80;
        // The length of the run stands for "none found" in both directions, and is also the answer
        // for an empty run.
        std::size_t first = count, last = count;
        for (std::size_t i = 0; i < count; ++i)
            if (Ends::holds(bytes[from + i])) {
                if (first == count) first = i;
                last = i;
            }
        // The room runs from count up to the end of the buffer: from 199 with count 79 it is 79 to
        // 101. Stops may lie in the room past the run, and they must not be reported.
        const std::size_t room = count + random() % (bytes.size() - from - count + 1);
        EXPECT_EQ(platform::bytes::findFirstOfInRoom(Ends{}, bytes.data() + from, count, room), first)
            << from << " " << count << " " << room;
        // The last argument is at most from, so that many bytes do exist in front of the run.
        EXPECT_EQ(platform::bytes::findLastOf(Ends{}, bytes.data() + from, count, random() % (from + 1)), last)
            << from << " " << count;
    }
}

}  // namespace
}  // namespace tallyvox::devices

namespace tallyvox::devices {
namespace {

// The base lane's lowest byte and equality over runs of every length and place,
// against a plain loop.
TEST(ByteSearches, FindTheLowestByteAndCompareRunsOfEveryLength) {
    std::mt19937 random(1993);
    std::vector<std::uint8_t> left(200), right(200);
    for (int round = 0; round < 3000; ++round) {
        for (auto& byte : left) byte = std::uint8_t(32 + random() % 200);
        // Both sides start equal, so a difference can come only from the two changes below, which
        // may each fall on any byte of the run.
        right = left;
        const std::size_t from = random() % 100, count = random() % 100;
        if (count > 0 && random() % 2) left[from + random() % count] = std::uint8_t(random());
        // The mask is never zero, so this does change the byte. It may happen to match a change
        // made to the left side, which is why equality is worked out below and not assumed.
        if (count > 0 && random() % 2) right[from + random() % count] ^= std::uint8_t(1 + random() % 255);
        // An empty run keeps these starting values: lowest byte 255, and equal.
        std::uint8_t lowest = 255;
        bool same = true;
        for (std::size_t i = from; i < from + count; ++i) {
            lowest = std::min(lowest, left[i]);
            same = same && left[i] == right[i];
        }
        EXPECT_EQ(platform::bytes::lowestByte(left.data() + from, count), lowest) << from << " " << count;
        EXPECT_EQ(platform::bytes::sameBytes(left.data() + from, right.data() + from, count), same)
            << from << " " << count;
    }
}

}  // namespace
}  // namespace tallyvox::devices

namespace tallyvox::devices {
namespace {

// A pass over a window comes to the same whichever way marked it, wherever the
// stretch starts and ends; and it stops now and then, not always.
TEST(PassStops, APassOverAWindowComesToTheSameWhicheverWayMarkedIt) {
    std::mt19937 random(1995);
    const std::vector<std::string> common = {"\r", "\r\n", ",", "\n", std::string(1, '\0'), "\x1a", "\"", "F",
                                             "From:", "  From:", "\tFrom:", "a", " ", "\t", "\xff", "Fro", ", F"};
    const std::vector<PassStopMarking> ways = availablePassStopMarkings();
    int stopped = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> window(kChunks * kMarkChunkBytes);
        // Now and then stops are rare, so that the pass runs over many chunks.
        const unsigned oneIn = round % 3 == 0 ? 300 : 5;
        for (std::size_t at = 0; at < window.size();) {
            // The filler letters run from 'a' to 't', so none is a stop or the watched 'F'. The
            // last piece may be cut off by the end of the window.
            const std::string piece =
                random() % oneIn == 0 ? common[random() % common.size()] : std::string(1, char('a' + random() % 20));
            for (const char c : piece)
                if (at < window.size()) window[at++] = std::uint8_t(c);
        }
        // The bytes from fill on are written and marked too, so the pass itself must end at fill
        // and not at a later mark.
        const std::size_t fill = random() % 4 == 0 ? window.size() : random() % (window.size() + 1);
        // A third of the rounds start within the first 70 bytes, around the first chunk's end. The
        // minimum keeps from at or below fill: with fill at 10 it is 0 to 10, and at 10 the
        // stretch is empty.
        const std::size_t from = random() % 3 == 0 ? random() % std::min<std::size_t>(fill + 1, 70) : random() % (fill + 1);
        std::optional<WindowPass> first;
        for (const auto& way : ways) {
            // One word more than there are chunks, left at zero: the window's end, position 4096,
            // falls in word 64.
            std::vector<std::uint64_t> marks(kChunks + 1, 0);
            way.mark(window.data(), 0, kChunks, 'F', marks.data());
            const WindowPass pass = passOverWindow(marks.data(), window.data(), from, fill);
            ASSERT_GE(pass.position, from);
            ASSERT_LE(pass.position, fill);
            // There is no separate reference here: the first way's result serves as one, so beyond
            // the bounds above this shows agreement only.
            if (!first) first = pass;
            ASSERT_EQ(pass.position, first->position) << way.name << ", from " << from << " to " << fill;
            ASSERT_EQ(pass.stopped, first->stopped) << way.name << ", from " << from << " to " << fill;
        }
        stopped += first->stopped ? 1 : 0;
    }
    // Out of 3000 rounds, these bounds fail a pass that hardly ever stops as well as one that
    // nearly always does.
    EXPECT_GT(stopped, 1000);
    EXPECT_LT(stopped, 2950);
}

}  // namespace
}  // namespace tallyvox::devices

namespace tallyvox::devices {
namespace {

// The end of a run of printable bytes, and of bytes that are not stops,
// over runs of every length and place, against a plain loop.
TEST(ByteSearches, FindTheFirstByteOutsideARangeOrInTheStops) {
    std::mt19937 random(1998);
    std::vector<std::uint8_t> bytes(200);
    for (int round = 0; round < 3000; ++round) {
        for (auto& byte : bytes) byte = random() % 30 == 0 ? std::uint8_t(random()) : std::uint8_t(' ' + random() % 95);
        const std::size_t from = random() % 100, count = random() % 100;
        std::size_t plain = count, noStops = count;
        // Walking backwards leaves the lowest index in each variable. For the bytes a, quote, b,
        // line feed, index 3 sets both and index 1 then sets only plain, giving 1 and 3.
        for (std::size_t i = count; i-- > 0;) {
            const std::uint8_t b = bytes[from + i];
            if (b < ' ' || b > '~') plain = noStops = i;
            else if (b == '"' || b == '\\') plain = i;
        }
        using Quotes = platform::bytes::StopSet<'"', '\\'>;
        // The extra parentheses keep the macro from splitting its arguments at the comma between
        // the template arguments.
        EXPECT_EQ((platform::bytes::findFirstOutside<' ', '~'>(Quotes{}, bytes.data() + from, count)), plain);
        EXPECT_EQ((platform::bytes::findFirstOutside<' ', '~'>(platform::bytes::StopSet<>{}, bytes.data() + from, count)),
                  noStops);
    }
}

}  // namespace
}  // namespace tallyvox::devices
