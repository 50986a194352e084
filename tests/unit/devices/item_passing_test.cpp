// Passing over items unread must select what reading every item selects: the
// same entries, the same failure at the same point, the same blocks read, on
// the files of support/mixed_answer_files.hpp.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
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
Selection select(const std::string& path, const scan::DateKey& key, scan::ItemPassing passing, NoteItem noteItem,
                 bool largeBlocks = false) {
    platform::sim::VirtualTime time;
    platform::sim::SimKeyboard keyboard{time};
    platform::sim::SimFiles files;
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
    selection.reads = files.reads;
    return selection;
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

}  // namespace
}  // namespace tallyvox::devices
