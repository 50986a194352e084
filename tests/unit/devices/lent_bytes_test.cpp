// Reading the bytes where the platform lends them must select what copying
// them into the window selects: the same entries and the same failure, with
// the pieces ending anywhere (around the blocks and the read-ahead pieces, at
// odd sizes), items over two or three pieces or longer than one, and files
// cut short, grown or failing under the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "devices/answer_file_channel.hpp"
#include "failures/fatal_error.hpp"
#include "platform/sim/sim_files.hpp"
#include "platform/sim/sim_platform.hpp"
#include "scan/entry_selection.hpp"
#include "support/lent_pieces.hpp"
#include "support/mixed_answer_files.hpp"

namespace tallyvox::devices {
namespace {

struct Selection {
    std::vector<std::pair<std::string, std::string>> entries;
    std::optional<failures::MessageId> failure;
    bool operator==(const Selection&) const = default;
};

// The report's reading: large blocks, so that the bytes are lent.
Selection selectFrom(platform::Files& files, const scan::DateKey& key, scan::ItemPassing passing) {
    platform::sim::VirtualTime time;
    platform::sim::SimKeyboard keyboard{time};
    AnswerFileChannel channel{files, keyboard};
    Selection selection;
    try {
        channel.openGivenPath("ANSWERS.TXT", 1);
        channel.readInLargeBlocks(1);
        std::string fromLine;
        scan::selectEntries(channel, 1, key, fromLine, passing, [] {}, [&](std::string_view from, std::string_view date) {
            selection.entries.emplace_back(from, date);
        });
    } catch (const failures::FatalError& error) {
        selection.failure = error.id();
    }
    return selection;
}

// One file in memory. At the first read that starts at or after changeAt it
// is cut to cutTo and grows by grownBy, or from then on every read is refused;
// a read that starts before changeAt ends there, as a short read may.
class ChangingFile : public platform::Files {
public:
    enum class Change { CutAndGrow, Refuse };
    ChangingFile(std::string bytes, std::size_t changeAt = SIZE_MAX, Change change = Change::CutAndGrow,
                 std::size_t cutTo = SIZE_MAX, std::string grownBy = {})
        : bytes_(std::move(bytes)), changeAt_(changeAt), change_(change), cutTo_(cutTo), grownBy_(std::move(grownBy)) {}

    platform::OpenResult openForReading(const std::string&) override { return platform::FileHandle{3}; }
    platform::OpenResult openStandardInput() override { return platform::OpenRefused{}; }
    platform::ReadResult read(platform::FileHandle, std::span<std::uint8_t> buffer) override {
        if (offset_ >= changeAt_ && !changed_) {
            changed_ = true;
            if (change_ == Change::CutAndGrow) {
                bytes_.resize(std::min(bytes_.size(), cutTo_));
                bytes_ += grownBy_;
            }
        }
        if (changed_ && change_ == Change::Refuse) return platform::TransferRefused{};
        const std::size_t end = offset_ < changeAt_ ? std::min(bytes_.size(), changeAt_) : bytes_.size();
        const std::size_t delivered = offset_ < end ? std::min(buffer.size(), end - offset_) : 0;
        std::copy_n(bytes_.data() + offset_, delivered, buffer.data());
        offset_ += delivered;
        return delivered;
    }
    bool isCharacterDevice(platform::FileHandle) override { return false; }
    bool setRawTransfer(platform::FileHandle) override { return true; }
    platform::CloseResult close(platform::FileHandle) override { return std::monostate{}; }
    platform::CurrentDirectory currentDirectory() override { return std::string("/"); }

private:
    std::string bytes_;
    std::size_t offset_ = 0;
    std::size_t changeAt_;
    Change change_;
    std::size_t cutTo_;
    std::string grownBy_;
    bool changed_ = false;
};

// How big each lent piece is, by its number.
struct PieceSizes {
    const char* name;
    testing::ReadCut size;
};

testing::ReadCut every(std::size_t bytes) {
    return [bytes](std::size_t) { return bytes; };
}

const std::vector<PieceSizes>& pieceSizes() {
    static const std::vector<PieceSizes> sizes = {
        {"4095", every(4095)},   {"4096", every(4096)},   {"4097", every(4097)},
        {"65535", every(65535)}, {"65536", every(65536)}, {"65537", every(65537)},
        {"262143", every(262143)}, {"262144", every(262144)}, {"262145", every(262145)},
        {"1", every(1)},         {"63", every(63)},       {"64", every(64)}, {"65", every(65)},
        {"odd, in turn", [](std::size_t n) { return std::size_t{1 + (n * 7919) % 9000}; }},
    };
    return sizes;
}

// The same file, copied into the window and lent in pieces of the sizes
// given, in both ways of reading the items.
void expectTheSameSelection(const std::string& bytes, const scan::DateKey& key, const PieceSizes& pieces,
                            const std::string& context, int* entriesSeen = nullptr, int* failuresSeen = nullptr) {
    for (const scan::ItemPassing passing : {scan::ItemPassing::ReadEveryItem, scan::ItemPassing::PassOver}) {
        ChangingFile copied(bytes);
        const Selection expected = selectFrom(copied, key, passing);
        ChangingFile beneath(bytes);
        testing::LentPieces lent(beneath, pieces.size);
        const Selection got = selectFrom(lent, key, passing);
        ASSERT_EQ(got, expected) << context << ", pieces " << pieces.name << ", "
                                 << (passing == scan::ItemPassing::PassOver ? "passing over" : "reading every item");
        ASSERT_GT(lent.lends, 0u) << context;
        if (entriesSeen != nullptr) *entriesSeen += int(expected.entries.size());
        if (failuresSeen != nullptr) *failuresSeen += expected.failure ? 1 : 0;
    }
}

TEST(LentBytes, SelectWhatCopiedBlocksSelect) {
    testing::MixedAnswerFiles files;
    const scan::DateKey key = scan::makeDateKey(testing::MixedAnswerFiles::kSince);
    int entriesSeen = 0, failuresSeen = 0;
    for (int round = 0; round < testing::MixedAnswerFiles::kRounds; ++round) {
        const std::string bytes = files.next();
        const auto& pieces = pieceSizes()[std::size_t(round) % pieceSizes().size()];
        expectTheSameSelection(bytes, key, pieces, "round " + std::to_string(round), &entriesSeen, &failuresSeen);
        expectTheSameSelection(bytes, key, pieceSizes().back(), "round " + std::to_string(round));
    }
    EXPECT_GT(entriesSeen, 5000);
    EXPECT_GT(failuresSeen, 20);
}

// Around the ends of the blocks and of the pieces, an entry's F, its line
// end and a quote in every place, and the file's end there too.
TEST(LentBytes, SelectWhatCopiedBlocksSelectAtEveryPieceEnd) {
    const scan::DateKey key = scan::makeDateKey("01-01-90");
    std::mt19937 random(1998);
    std::string filler;
    while (filler.size() < 262144 + 64) filler += random() % 3 ? "A: games, swaps, 34\r\n" : "Q: Age?\r\n";
    const std::vector<std::string> entries = {"From: X\r\n08-15-90\r\n", "From: Y,08-15-91\r\n",
                                              "\"From: Q\"\r\n08-15-90\r\n", "  From: Z\r\n08-15-90\r\n",
                                              "From: W\r\n\n08-15-90\r\n", "\x1a" "From: END\r\n08-15-90\r\n"};
    for (const std::size_t boundary : {std::size_t{4096}, std::size_t{65536}, std::size_t{262144}}) {
        const PieceSizes pieces[] = {{"boundary - 1", every(boundary - 1)},
                                     {"boundary", every(boundary)},
                                     {"boundary + 1", every(boundary + 1)}};
        for (std::size_t at = boundary - 8; at <= boundary + 2; ++at) {
            for (const std::string& entry : entries) {
                const std::string bytes = filler.substr(0, at - 2) + "\r\n" + entry + filler.substr(0, 300);
                for (const std::size_t size : {at + 3, bytes.size()}) {
                    for (const PieceSizes& piece : pieces)
                        expectTheSameSelection(bytes.substr(0, size), key, piece,
                                               "boundary " + std::to_string(boundary) + ", F at " + std::to_string(at) +
                                                   ", size " + std::to_string(size));
                }
            }
        }
    }
}

// Items over two or three pieces, longer than a piece, than the window and
// than an item may be, unquoted and quoted, between entries.
TEST(LentBytes, SelectWhatCopiedBlocksSelectWithItemsOverSeveralPieces) {
    const scan::DateKey key = scan::makeDateKey("01-01-90");
    const std::string entry = "From: X\r\n08-15-90\r\n";
    for (const std::size_t length : {150, 250, 350, 5000, 9000, 17000, 20000, 33000, 40000}) {
        for (const std::string& item :
             {std::string(length, 'y'), "\"" + std::string(length, 'q') + "\"", std::string(length, ' ') + "From: B",
              "From: " + std::string(length, 'f')}) {
            for (const std::string& separator : {std::string("\r\n"), std::string(","), std::string("\r")}) {
                const std::string bytes = entry + item + separator + entry + item + separator + entry;
                for (const PieceSizes& pieces : {PieceSizes{"100", every(100)}, PieceSizes{"4096", every(4096)},
                                                 PieceSizes{"262144", every(262144)}, pieceSizes().back()})
                    expectTheSameSelection(bytes, key, pieces, "item of " + std::to_string(length));
            }
        }
    }
}

TEST(LentBytes, SelectWhatCopiedBlocksSelectOnAFileCutShortGrownOrFailingUnderIt) {
    std::mt19937 random(1999);
    const scan::DateKey key = scan::makeDateKey("01-01-90");
    int changedRuns = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string bytes = testing::makeMixedAnswerFile(random, 200 + random() % 2000);
        // At a block's end, where the copying reads meet it too.
        const std::size_t changeAt = 4096 * (random() % (bytes.size() / 4096 + 2));
        const auto change = random() % 4 == 0 ? ChangingFile::Change::Refuse : ChangingFile::Change::CutAndGrow;
        const std::size_t cutTo = random() % 2 ? bytes.size() : random() % (bytes.size() + 1);
        const std::string grownBy = random() % 2 ? testing::makeMixedAnswerFile(random, 10 + random() % 300) : "";
        const auto& pieces = pieceSizes()[std::size_t(round) % pieceSizes().size()];
        for (const scan::ItemPassing passing : {scan::ItemPassing::ReadEveryItem, scan::ItemPassing::PassOver}) {
            ChangingFile copied(bytes, changeAt, change, cutTo, grownBy);
            const Selection expected = selectFrom(copied, key, passing);
            ChangingFile beneath(bytes, changeAt, change, cutTo, grownBy);
            testing::LentPieces lent(beneath, pieces.size);
            ASSERT_EQ(selectFrom(lent, key, passing), expected)
                << "round " << round << ", pieces " << pieces.name << ", change at " << changeAt << ", cut to " << cutTo
                << ", grown by " << grownBy.size() << (change == ChangingFile::Change::Refuse ? ", refused" : "");
            changedRuns += changeAt < bytes.size() ? 1 : 0;
        }
    }
    EXPECT_GT(changedRuns, 200);
}

}  // namespace
}  // namespace tallyvox::devices
