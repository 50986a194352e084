// Passing over items and counting them must note what reading every item
// notes: one note for each item read or passed at the top of the loop, each
// before the same block read as reading every item makes it, the same entries
// and the same failure, on the files of support/mixed_answer_files.hpp and
// around the ends of the blocks and of the platform's read buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "devices/answer_file_channel.hpp"
#include "failures/fatal_error.hpp"
#include "platform/sim/sim_files.hpp"
#include "platform/sim/sim_platform.hpp"
#include "scan/entry_selection.hpp"
#include "support/cut_reads.hpp"
#include "support/mixed_answer_files.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::devices {
namespace {

// What the selection did, in order: for every note, how many blocks had been
// read when it came (so a note that slipped past a read shows), and every
// entry with the reads before it.
struct Noted {
    std::vector<std::size_t> readsAtNote;
    std::vector<std::pair<std::string, std::size_t>> entries;
    std::optional<failures::MessageId> failure;
    std::size_t reads = 0;
    bool operator==(const Noted&) const = default;
};

Noted noteItemsOf(platform::Files& files, const std::size_t& reads, const std::string& path, const scan::DateKey& key,
                  scan::ItemPassing passing, bool largeBlocks) {
    platform::sim::VirtualTime time;
    platform::sim::SimKeyboard keyboard{time};
    AnswerFileChannel channel{files, keyboard};
    Noted noted;
    try {
        channel.openAnswerFile(path, 1);
        if (largeBlocks) channel.readInLargeBlocks(1);
        std::string fromLine;
        scan::selectEntries(
            channel, 1, key, fromLine, passing, [&] { noted.readsAtNote.push_back(reads); },
            [&](std::uint64_t passed) { noted.readsAtNote.insert(noted.readsAtNote.end(), passed, reads); },
            [&](std::string_view from, std::string_view date) {
                noted.entries.emplace_back(std::string(from) + " " + std::string(date), reads);
            });
    } catch (const failures::FatalError& error) {
        noted.failure = error.id();
    }
    noted.reads = reads;
    return noted;
}

Noted noteItems(const std::string& path, const scan::DateKey& key, scan::ItemPassing passing, bool largeBlocks) {
    platform::sim::SimFiles files;
    return noteItemsOf(files, files.reads, path, key, passing, largeBlocks);
}

// The notes the two ways give, held against each other.
void expectTheSameNotes(const std::string& path, const scan::DateKey& key, const std::string& where,
                        std::size_t& itemsNoted) {
    for (const bool large : {false, true}) {
        const Noted everyItem = noteItems(path, key, scan::ItemPassing::ReadEveryItem, large);
        const Noted counted = noteItems(path, key, scan::ItemPassing::PassOverCounting, large);
        ASSERT_EQ(counted.readsAtNote.size(), everyItem.readsAtNote.size()) << where << (large ? ", large blocks" : "");
        ASSERT_EQ(counted, everyItem) << where << (large ? ", large blocks" : "");
        itemsNoted += everyItem.readsAtNote.size();
    }
}

TEST(CountedPassing, NotesWhatReadingEveryItemNotes) {
    testing::TempDirectory directory;
    testing::MixedAnswerFiles files;
    const scan::DateKey key = scan::makeDateKey(testing::MixedAnswerFiles::kSince);
    std::size_t itemsNoted = 0;
    int failuresSeen = 0;
    for (int round = 0; round < testing::MixedAnswerFiles::kRounds; ++round) {
        const std::string bytes = files.next();
        const std::string path = directory.write("ANSWERS.TXT", bytes);
        expectTheSameNotes(path, key, "round " + std::to_string(round), itemsNoted);
        failuresSeen += noteItems(path, key, scan::ItemPassing::ReadEveryItem, false).failure ? 1 : 0;
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(itemsNoted, 100000u);  // the files hold what the comparison is about
    EXPECT_GT(failuresSeen, 20);
}

// Plain items with commas, and runs of items with nothing to stop at, an
// entry's F, a quote, a lone line feed and a carriage return ending in every
// place around 4096, 65536 and 262144 bytes and one either side.
TEST(CountedPassing, NotesWhatReadingEveryItemNotesAtEveryBlockAndBufferEnd) {
    testing::TempDirectory directory;
    const scan::DateKey key = scan::makeDateKey("01-01-90");
    std::mt19937 random(2027);
    std::string filler;
    while (filler.size() < 262144 + 64)
        filler += random() % 3 ? "A: games, swaps, 34\r\n" : (random() % 2 ? "Q: Age?\r\n" : ",\r\r\n  ,\t,");
    const std::vector<std::string> pieces = {"From: X\r\n08-15-90\r\n", "From: Y,08-15-91\r\n", "\"Q, \"\r\n",
                                             "A\nB\r\n", "A: x\r", "  From: Z\r\n08-15-90\r\n"};
    std::size_t itemsNoted = 0;
    for (const std::size_t boundary : {std::size_t{4096}, std::size_t{65536}, std::size_t{262144}}) {
        for (std::size_t at = boundary - 6; at <= boundary + 2; ++at) {
            for (const std::string& piece : pieces) {
                const std::string bytes = filler.substr(0, at - 2) + "\r\n" + piece + filler.substr(0, 700);
                for (const std::size_t size : {boundary - 1, boundary, boundary + 1, bytes.size()}) {
                    if (size < at) continue;
                    const std::string path = directory.write("ANSWERS.TXT", bytes.substr(0, size));
                    expectTheSameNotes(path, key,
                                       "boundary " + std::to_string(boundary) + ", piece at " + std::to_string(at) +
                                           ", size " + std::to_string(size),
                                       itemsNoted);
                    if (::testing::Test::HasFatalFailure()) return;
                }
            }
        }
    }
    EXPECT_GT(itemsNoted, 1000000u);
}

// Reads that deliver fewer bytes than asked, in amounts that change from read to read, and a
// read that delivers nothing before the file's end, as a file being written
// may: the window's blocks end anywhere, and the data ends early.
TEST(CountedPassing, NotesWhatReadingEveryItemNotesWhenReadsComeShort) {
    testing::TempDirectory directory;
    testing::MixedAnswerFiles files;
    const scan::DateKey key = scan::makeDateKey(testing::MixedAnswerFiles::kSince);
    std::size_t itemsNoted = 0;
    for (int round = 0; round < 60; ++round) {
        const std::string path = directory.write("ANSWERS.TXT", files.next());
        const std::size_t shape = std::size_t(round) * 7 + 1;
        const std::size_t endAtRead = round % 3 == 0 ? 5 + std::size_t(round) : SIZE_MAX;
        const testing::ReadCut cut = [shape, endAtRead](std::size_t read) -> std::size_t {
            return read == endAtRead ? 0 : 1 + (read * 37 + shape) * shape % 700;
        };
        for (const bool large : {false, true}) {
            platform::sim::SimFiles forEveryItem, forCounting;
            testing::CutReads everyItemReads(forEveryItem, cut), countingReads(forCounting, cut);
            const Noted everyItem =
                noteItemsOf(everyItemReads, everyItemReads.reads, path, key, scan::ItemPassing::ReadEveryItem, large);
            const Noted counted =
                noteItemsOf(countingReads, countingReads.reads, path, key, scan::ItemPassing::PassOverCounting, large);
            ASSERT_EQ(counted, everyItem) << "round " << round << (large ? ", large blocks" : "");
            itemsNoted += everyItem.readsAtNote.size();
        }
    }
    EXPECT_GT(itemsNoted, 10000u);
}

}  // namespace
}  // namespace tallyvox::devices
