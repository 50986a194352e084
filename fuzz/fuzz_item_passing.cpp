// Random bytes as an answer file: the selection that passes over items must
// select what the one that reads every item selects, the same entries, the
// same failure, the same platform reads, whatever the blocks and the cuts;
// the one that counts what it passes must note every item as reading does;
// and in large blocks, the same entries and failure when the bytes are lent
// in pieces of any size instead of copied.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer_file_fixture.hpp"
#include "devices/answer_file_channel.hpp"
#include "failures/fatal_error.hpp"
#include "platform/posix/files/posix_files.hpp"
#include "scan/entry_selection.hpp"
#include "support/cut_reads.hpp"
#include "support/lent_pieces.hpp"

namespace {

using tallyvox::fuzzing::NoKeyboard;

// One fixture file for the whole run, removed when the fuzzer ends.
const std::string& fixturePath() {
    static const tallyvox::fuzzing::FixtureFile fixture("passing-");
    return fixture.path();
}

struct Selection {
    std::vector<std::pair<std::string, std::string>> entries;
    std::optional<tallyvox::failures::MessageId> failure;
    std::size_t reads = 0;
    std::vector<std::size_t> readsAtNote;  // the platform reads before each item noted; none when passing uncounted
    bool operator==(const Selection&) const = default;
};

Selection selectFrom(tallyvox::platform::Files& files, tallyvox::scan::ItemPassing passing, bool largeBlocks,
                     const std::size_t& reads) {
    NoKeyboard keyboard;
    tallyvox::devices::AnswerFileChannel channel(files, keyboard);
    Selection selection;
    try {
        channel.openAnswerFile(fixturePath(), 1);
        if (largeBlocks) channel.readInLargeBlocks(1);
        std::string fromLine;
        const bool notes = passing != tallyvox::scan::ItemPassing::PassOver;
        tallyvox::scan::selectEntries(
            channel, 1, tallyvox::scan::makeDateKey("01-01-90"), fromLine, passing,
            [&] {
                if (notes) selection.readsAtNote.push_back(reads);
            },
            [&](std::uint64_t passed) { selection.readsAtNote.insert(selection.readsAtNote.end(), passed, reads); },
            [&](std::string_view from, std::string_view date) { selection.entries.emplace_back(from, date); });
        channel.closeFile(1);
    } catch (const tallyvox::failures::FatalError& error) {
        selection.failure = error.id();
    }
    selection.reads = reads;
    return selection;
}

Selection select(tallyvox::scan::ItemPassing passing, std::uint8_t shape, bool largeBlocks) {
    tallyvox::platform::posix::PosixFiles disk;
    tallyvox::testing::CutReads files(disk, shape == 0 ? tallyvox::testing::kWholeReads : [shape](std::size_t read) {
        return std::size_t(1 + (read * 37 + shape) * shape % 4096);
    });
    return selectFrom(files, passing, largeBlocks, files.reads);
}

// Lent in pieces of 1 to 9000 bytes, by the shape; the reads are not compared.
Selection selectLent(tallyvox::scan::ItemPassing passing, std::uint8_t shape) {
    tallyvox::platform::posix::PosixFiles disk;
    tallyvox::testing::LentPieces files(disk, [shape](std::size_t lend) {
        return std::size_t(1 + (lend * 7919 + shape) * (shape | 1u) % 9000);
    });
    const std::size_t noReads = 0;
    return selectFrom(files, passing, true, noReads);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // The first byte: large blocks or not; the second how the reads are cut;
    // the third how often the rest is repeated, so that files grow past the
    // channel's window.
    const std::string_view piece(reinterpret_cast<const char*>(data + 3), size - 3);
    std::string bytes;
    for (unsigned copy = 0; copy <= data[2] % 64u; ++copy) bytes += piece;
    std::ofstream(fixturePath(), std::ios::binary | std::ios::trunc) << bytes;
    const bool largeBlocks = (data[0] & 1) != 0;
    Selection everyItem = select(tallyvox::scan::ItemPassing::ReadEveryItem, data[1], largeBlocks);
    if (select(tallyvox::scan::ItemPassing::PassOverCounting, data[1], largeBlocks) != everyItem) std::abort();
    everyItem.readsAtNote.clear();
    if (select(tallyvox::scan::ItemPassing::PassOver, data[1], largeBlocks) != everyItem) std::abort();
    if (largeBlocks) {
        for (const auto passing : {tallyvox::scan::ItemPassing::ReadEveryItem, tallyvox::scan::ItemPassing::PassOver,
                                   tallyvox::scan::ItemPassing::PassOverCounting}) {
            Selection lent = selectLent(passing, data[1]);
            lent.reads = everyItem.reads;
            lent.readsAtNote.clear();
            if (lent != everyItem) std::abort();
        }
    }
    return 0;
}
