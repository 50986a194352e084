// Random bytes as an answer file: the channel must read them as the item rules
// taken one byte at a time say, end tests, failures and the moments of its
// platform reads included, whichever way an item is asked for.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "answer_file_fixture.hpp"
#include "devices/answer_file_channel.hpp"
#include "failures/fatal_error.hpp"
#include "platform/posix/files/posix_files.hpp"
#include "support/cut_reads.hpp"
#include "support/reference_items.hpp"

namespace {

using tallyvox::fuzzing::NoKeyboard;

// One fixture file for the whole run, removed when the fuzzer ends.
const std::string& fixturePath() {
    static const tallyvox::fuzzing::FixtureFile fixture("");
    return fixture.path();
}

// As a view, or kept in a text of its own, as the selection keeps a from line.
tallyvox::testing::ReferenceItems::Result channelRead(tallyvox::devices::AnswerFileChannel& channel, bool asView) {
    try {
        if (asView) return std::string(channel.readItemView(1));
        static std::string kept;
        tallyvox::devices::keepItem(channel.readItemView(1), kept);
        return kept;
    } catch (const tallyvox::failures::FatalError& error) {
        return int(error.id());
    }
}

// Reads cut short by the second byte of the input (0: whole blocks), with a
// pattern that changes from read to read.
tallyvox::testing::ReadCut readCutOf(std::uint8_t shape) {
    if (shape == 0) return tallyvox::testing::kWholeReads;
    return [shape](std::size_t read) { return std::size_t(1 + (read * 37 + shape) * shape % 512); };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // The first byte decides where the end tests are left out, as the scan does
    // after a From: item, and which items are asked for as views; the second how
    // the reads are cut; the third how often the rest is repeated, so that files
    // grow past the channel's window.
    const std::uint8_t pattern = data[0];
    const tallyvox::testing::ReadCut cut = readCutOf(data[1]);
    const std::string_view piece(reinterpret_cast<const char*>(data + 3), size - 3);
    std::string bytes;
    for (unsigned copy = 0; copy <= data[2] % 64u; ++copy) bytes += piece;
    std::ofstream(fixturePath(), std::ios::binary | std::ios::trunc) << bytes;

    tallyvox::platform::posix::PosixFiles disk;
    tallyvox::testing::CutReads files(disk, cut);
    NoKeyboard keyboard;
    tallyvox::devices::AnswerFileChannel channel(files, keyboard);
    channel.openAnswerFile(fixturePath(), 1);
    tallyvox::testing::ReferenceItems reference(bytes, cut);
    for (unsigned call = 0;; ++call) {
        if ((pattern >> (call % 8) & 1) == 0) {
            const std::int16_t expected = reference.atEnd();
            if (channel.atEnd(1) != expected || files.reads != reference.reads()) std::abort();
            if (expected != 0) break;
        }
        const auto expected = reference.readItem();
        if (channelRead(channel, (pattern >> ((call + 3) % 8) & 1) != 0) != expected) std::abort();
        if (files.reads != reference.reads()) std::abort();
        if (std::holds_alternative<int>(expected)) break;
    }
    channel.closeFile(1);
    return 0;
}
