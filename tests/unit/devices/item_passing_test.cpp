// Passing over items unread must select what reading every item selects: the
// same entries, the same failure at the same point, the same blocks read. The
// files are made of the cases that can fool a reader that trusts the line
// stops alone: quotes, line feeds of their own, byte 0, the end mark, blanks
// and tabs before "From:", an F anywhere, carriage returns at block ends,
// items longer than the window.
#include <gtest/gtest.h>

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

// Pieces of an answer file, with separators between them.
std::string makeFile(std::mt19937& random, std::size_t pieces) {
    using namespace std::string_literals;
    static const std::vector<std::string> kPieces = {
        "From: JOHN SMITH", "From: MARY, JONES", "08-15-90 (14:22)", "01-02-89", "12-31-99", "Q: Age?", "A: 34",
        "  From: BLANKS FIRST", "\tFrom: A TAB FIRST", " \t From: BOTH", "Fine", "A: FROM: NO", "From:",
        "\"From: QUOTED\"", "\"08-20-90\"", "\"OPEN QUOTE", "SAID \"HI\" THEN",
        "Fr\0om: NUL INSIDE"s, "A\0From: NOT AFTER A NUL"s,
        "\nFrom: AFTER A LINE FEED", "From: TRAILING   ", "x", "", "   ", "A: F", "Q: Comments, if any",
    };
    static const std::vector<std::string> kSeparators = {"\r\n", "\r\n", "\r\n", ",", ", ", "\r", "\n", "\r\n\n",
                                                         "\n\r", ",\r\n", "\r\r\n"};
    std::string file;
    for (std::size_t i = 0; i < pieces; ++i) {
        const unsigned roll = random() % 1000;
        if (roll == 0) {
            file += std::string(20000 + random() % 16000, 'y');  // outgrows the window, now and then the item limit
        } else if (roll < 40) {
            file += std::string(random() % 600, 'z');  // moves the next stops across block ends
        } else {
            const std::string& piece = kPieces[random() % kPieces.size()];
            file += piece;
        }
        file += kSeparators[random() % kSeparators.size()];
    }
    if (random() % 8 == 0) file += std::string(1, '\x1a') + "From: AFTER THE END MARK\r\n08-15-90\r\n";
    if (random() % 8 == 0) file += "From: LAST";  // a from line with no date line after it
    return file;
}

TEST(ItemPassing, SelectsWhatReadingEveryItemSelects) {
    testing::TempDirectory directory;
    std::mt19937 random(1990);
    const scan::DateKey key = scan::makeDateKey("01-01-90");
    int entriesSeen = 0, failuresSeen = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string bytes = makeFile(random, 20 + random() % 2000);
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
