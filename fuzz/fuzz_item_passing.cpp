// Random bytes as an answer file: the selection that passes over items must
// select what the one that reads every item selects, the same entries, the
// same failure, the same platform reads, whatever the blocks and the cuts; and
// the one that counts what it passes must note every item as reading does.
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

Selection select(tallyvox::scan::ItemPassing passing, std::uint8_t shape, bool largeBlocks) {
    tallyvox::platform::posix::PosixFiles disk;
    tallyvox::testing::CutReads files(disk, shape == 0 ? tallyvox::testing::kWholeReads : [shape](std::size_t read) {
        return std::size_t(1 + (read * 37 + shape) * shape % 4096);
    });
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
                if (notes) selection.readsAtNote.push_back(files.reads);
            },
            [&](std::uint64_t passed) { selection.readsAtNote.insert(selection.readsAtNote.end(), passed, files.reads); },
            [&](std::string_view from, std::string_view date) { selection.entries.emplace_back(from, date); });
        channel.closeFile(1);
    } catch (const tallyvox::failures::FatalError& error) {
        selection.failure = error.id();
    }
    selection.reads = files.reads;
    return selection;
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
    return 0;
}
