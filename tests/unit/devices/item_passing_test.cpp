// Passing over items unread must select what reading every item selects: the
// same entries, the same failure at the same point, the same blocks read, on
// the files of support/mixed_answer_files.hpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "devices/answer_file_channel.hpp"
#include "failures/fatal_error.hpp"
#include "platform/sim/sim_files.hpp"
#include "platform/sim/sim_platform.hpp"
#include "scan/entry_selection.hpp"
#include "support/mixed_answer_files.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::devices {
namespace {

struct Selection {
    std::vector<std::pair<std::string, std::string>> entries;
    std::optional<failures::MessageId> failure;
    std::size_t reads = 0;
    bool operator==(const Selection&) const = default;
};

template <class NoteItem>
Selection selectWith(platform::Files& files, const std::string& path, const scan::DateKey& key,
                     scan::ItemPassing passing, NoteItem noteItem, bool largeBlocks, const std::size_t& reads) {
    platform::sim::VirtualTime time;
    platform::sim::SimKeyboard keyboard{time};
    AnswerFileChannel channel{files, keyboard};
    Selection selection;
    try {
        channel.openAnswerFile(path, 1);
        if (largeBlocks) channel.readInLargeBlocks(1);
        std::string fromLine;
        scan::selectEntries(channel, 1, key, fromLine, passing, noteItem, [&](std::string_view from, std::string_view date) {
            selection.entries.emplace_back(from, date);
        });
    } catch (const failures::FatalError& error) {
        selection.failure = error.id();
    }
    selection.reads = reads;
    return selection;
}

template <class NoteItem>
Selection select(const std::string& path, const scan::DateKey& key, scan::ItemPassing passing, NoteItem noteItem,
                 bool largeBlocks = false) {
    platform::sim::SimFiles files;
    return selectWith(files, path, key, passing, noteItem, largeBlocks, files.reads);
}

TEST(ItemPassing, SelectsWhatReadingEveryItemSelects) {
    testing::TempDirectory directory;
    testing::MixedAnswerFiles files;
    const scan::DateKey key = scan::makeDateKey(testing::MixedAnswerFiles::kSince);
    int entriesSeen = 0, failuresSeen = 0;
    for (int round = 0; round < testing::MixedAnswerFiles::kRounds; ++round) {
        const std::string bytes = files.next();
        const std::string path = directory.write("ANSWERS.TXT", bytes);
        std::size_t notes = 0;
        const Selection everyItem = select(path, key, scan::ItemPassing::ReadEveryItem, [&] { ++notes; });
        const Selection passing = select(path, key, scan::ItemPassing::PassOver, [] {});
        ASSERT_EQ(passing, everyItem) << "round " << round << ", " << bytes.size() << " bytes";
        // In large blocks, the same entries and failure from fewer reads.
        Selection inLargeBlocks = select(path, key, scan::ItemPassing::PassOver, [] {}, true);
        EXPECT_LE(inLargeBlocks.reads, everyItem.reads);
        inLargeBlocks.reads = everyItem.reads;
        ASSERT_EQ(inLargeBlocks, everyItem) << "round " << round << ", in large blocks";
        entriesSeen += int(everyItem.entries.size());
        failuresSeen += everyItem.failure ? 1 : 0;
    }
    // The files hold what the comparison is about.
    EXPECT_GT(entriesSeen, 10000);
    EXPECT_GT(failuresSeen, 20);
}

TEST(ItemPassing, TheWatchedByteCanArriveInAnyBlock) {
    // One entry, its F in every place around the first block ends, after plain items.
    testing::TempDirectory directory;
    const scan::DateKey key = scan::makeDateKey("01-01-90");
    for (std::size_t at = 400; at < 1100; ++at) {
        std::string bytes;
        while (bytes.size() + 2 < at) bytes += bytes.size() % 7 == 0 ? "A," : "Q\r\n";
        bytes.resize(at - 2, 'q');
        bytes += "\r\nFrom: X\r\n08-15-90\r\n";
        const std::string path = directory.write("ANSWERS.TXT", bytes);
        const Selection passing = select(path, key, scan::ItemPassing::PassOver, [] {});
        ASSERT_EQ(passing, select(path, key, scan::ItemPassing::ReadEveryItem, [] {})) << "F at " << at;
        ASSERT_EQ(passing.entries.size(), 1u) << "F at " << at;
    }
}

// Around the ends of the blocks and of the platform's read buffers (4096,
// 65536 and 262144 bytes, and one either side), an entry's F, its line end and
// a quote in every place: passing selects what reading every item selects.
TEST(ItemPassing, SelectsWhatReadingEveryItemSelectsAtEveryBlockAndBufferEnd) {
    testing::TempDirectory directory;
    const scan::DateKey key = scan::makeDateKey("01-01-90");
    std::mt19937 random(1996);
    std::string filler;  // plain items, some with commas, as callers type them
    while (filler.size() < 262144 + 64) filler += random() % 3 ? "A: games, swaps, 34\r\n" : "Q: Age?\r\n";
    const std::vector<std::string> entries = {"From: X\r\n08-15-90\r\n", "From: Y,08-15-91\r\n", "\"From: Q\"\r\n08-15-90\r\n",
                                              "  From: Z\r\n08-15-90\r\n", "From: W\r\n\n08-15-90\r\n"};
    int selected = 0;
    for (const std::size_t boundary : {std::size_t{4096}, std::size_t{65536}, std::size_t{262144}}) {
        for (std::size_t at = boundary - 8; at <= boundary + 2; ++at) {
            for (const std::string& entry : entries) {
                std::string bytes = filler.substr(0, at - 2) + "\r\n" + entry + filler.substr(0, 300);
                for (const std::size_t size : {boundary - 1, boundary, boundary + 1, bytes.size()}) {
                    if (size < at) continue;
                    const std::string path = directory.write("ANSWERS.TXT", bytes.substr(0, size));
                    for (const bool large : {false, true}) {
                        Selection everyItem = select(path, key, scan::ItemPassing::ReadEveryItem, [] {}, large);
                        const Selection passing = select(path, key, scan::ItemPassing::PassOver, [] {}, large);
                        ASSERT_EQ(passing, everyItem) << "boundary " << boundary << ", F at " << at << ", size " << size
                                                      << ", " << (large ? "large blocks" : "512-byte blocks");
                        selected += int(everyItem.entries.size());
                    }
                }
            }
        }
    }
    EXPECT_GT(selected, 300);
}

// A last item of tabs, or of bytes the item drops, after the pass has met
// the end of the data: the reader still takes it from the window, as reading
// every item does, and there is no failure.
TEST(ItemPassing, TheLastItemIsReadWhenThePassMetTheEndBeforeIt) {
    testing::TempDirectory directory;
    const scan::DateKey key = scan::makeDateKey("01-01-90");
    using namespace std::string_literals;
    std::string nulItems;
    for (int i = 0; i < 15; ++i) nulItems += "\0\r\t\t"s;
    for (const std::string& bytes : {"From: A\r\n08-15-90\r\n\t"s, "From: A\r\n08-15-90\r\n\t\t"s,
                                     "From: A\r\n08-15-90\r\n \t"s, "From: A\r\n08-15-90\r\n\0"s, nulItems}) {
        const std::string path = directory.write("ANSWERS.TXT", bytes);
        for (const bool large : {false, true}) {
            const Selection everyItem = select(path, key, scan::ItemPassing::ReadEveryItem, [] {}, large);
            EXPECT_FALSE(everyItem.failure) << ::testing::PrintToString(bytes);
            EXPECT_EQ(select(path, key, scan::ItemPassing::PassOver, [] {}, large), everyItem)
                << ::testing::PrintToString(bytes);
        }
    }
}

// A file that changes under the reader: at one read it is cut short or grows,
// the same at the same read for every reader, as a file being written or
// truncated by another program is.
class ChangingFile : public platform::Files {
public:
    ChangingFile(std::string bytes, std::size_t changeAtRead, std::size_t cutTo, std::string grownBy)
        : bytes_(std::move(bytes)), changeAtRead_(changeAtRead), cutTo_(cutTo), grownBy_(std::move(grownBy)) {}

    platform::OpenResult openForReading(const std::string&) override { return platform::FileHandle{3}; }
    platform::OpenResult openStandardInput() override { return platform::OpenRefused{}; }
    platform::ReadResult read(platform::FileHandle, std::span<std::uint8_t> buffer) override {
        if (reads++ == changeAtRead_) {
            bytes_.resize(std::min(bytes_.size(), cutTo_));
            bytes_ += grownBy_;
        }
        const std::size_t delivered = offset_ < bytes_.size() ? std::min(buffer.size(), bytes_.size() - offset_) : 0;
        std::copy_n(bytes_.data() + offset_, delivered, buffer.data());
        offset_ += delivered;
        return delivered;
    }
    bool isCharacterDevice(platform::FileHandle) override { return false; }
    bool setRawTransfer(platform::FileHandle) override { return true; }
    platform::CloseResult close(platform::FileHandle) override { return std::monostate{}; }
    platform::CurrentDirectory currentDirectory() override { return std::string("/"); }

    std::size_t reads = 0;

private:
    std::string bytes_;
    std::size_t offset_ = 0;
    std::size_t changeAtRead_, cutTo_;
    std::string grownBy_;
};

TEST(ItemPassing, SelectsWhatReadingEveryItemSelectsOnAFileCutShortOrGrownUnderIt) {
    std::mt19937 random(1997);
    const scan::DateKey key = scan::makeDateKey("01-01-90");
    int changedRuns = 0;
    for (int round = 0; round < 200; ++round) {
        const std::string bytes = testing::makeMixedAnswerFile(random, 200 + random() % 600);
        const std::size_t changeAt = random() % 12;
        const std::size_t cutTo = random() % 2 ? bytes.size() : random() % (bytes.size() + 1);
        const std::string grownBy = random() % 2 ? testing::makeMixedAnswerFile(random, 10 + random() % 100) : "";
        for (const bool large : {false, true}) {
            ChangingFile forEveryItem(bytes, changeAt, cutTo, grownBy), forPassing(bytes, changeAt, cutTo, grownBy);
            const Selection everyItem = selectWith(forEveryItem, "ANSWERS.TXT", key, scan::ItemPassing::ReadEveryItem,
                                                   [] {}, large, forEveryItem.reads);
            const Selection passing =
                selectWith(forPassing, "ANSWERS.TXT", key, scan::ItemPassing::PassOver, [] {}, large, forPassing.reads);
            ASSERT_EQ(passing, everyItem) << "round " << round << ", change at read " << changeAt << ", cut to " << cutTo
                                          << ", grown by " << grownBy.size();
            changedRuns += everyItem.reads > changeAt ? 1 : 0;
        }
    }
    EXPECT_GT(changedRuns, 200);  // most runs read past the change
}

}  // namespace
}  // namespace tallyvox::devices
