// A regular file's bytes lent where the files read them: the same bytes, the
// end and a failed read at the same points as when they are read into the
// caller's buffer, whether read ahead or not; a pipe's bytes read into the
// room the caller gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/posix/files/posix_files.hpp"
#include "support/failing_mapped_file.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::platform::posix {
namespace {

using ReadAhead = PosixFiles::ReadAhead;
// The bound on a loan and the count of loans expected below are worked out from this number, so it
// has to match the piece PosixFiles reads.
constexpr std::size_t kPieceBytes = 256 * 1024;  // what the files read from the system at once

// The step of 131 alone repeats every 256 bytes, and a piece is a multiple of 256, so all pieces
// would look alike and one lent twice or out of turn would pass. The i / 4099 term tells them
// apart: with seed 0 the first piece starts with 0 and the second, at 262144, with 63.
std::string patterned(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 4099 + seed * 17) & 0xFF);
    return bytes;
}

// What lending until the end or a failure gave.
struct Lending {
    // Everything delivered, by loans and by read() alike, in the order it came; the two figures
    // below count loans alone.
    std::string bytes;
    std::size_t lentInPlace = 0;  // the loans that were not in the room
    std::size_t largestLoan = 0;
    std::variant<std::monostate, TransferRefused, HardwareFault> failure;  // none: it ended
};

// Lends until the end or a failure; every readsBetween-th call is a read()
// of a block of 1000 bytes instead, so that the two calls meet in one piece.
Lending lendThrough(PosixFiles& files, FileHandle handle, std::size_t readsBetween = 0) {
    // Calls count from 1, so with readsBetween 3 the calls 3, 6 and 9 are reads and the first is
    // always a loan. Testing for 0 first keeps the remainder from dividing by zero.
    Lending lending;
    std::vector<std::uint8_t> room(4096);
    for (std::size_t call = 1;; ++call) {
        if (readsBetween != 0 && call % readsBetween == 0) {
            const ReadResult result = files.read(handle, std::span(room.data(), 1000));
            // A read that delivers nothing, at the end or on a failure, is not judged here:
            // control falls through to the loan below, which has to report that same end or
            // failure itself.
            if (const auto* delivered = std::get_if<std::size_t>(&result); delivered != nullptr && *delivered != 0) {
                lending.bytes.append(reinterpret_cast<const char*>(room.data()), *delivered);
                continue;
            }
        }
        const LendResult result = files.lendNextBytes(handle, room);
        if (const auto* refused = std::get_if<TransferRefused>(&result)) {
            lending.failure = *refused;
            return lending;
        }
        if (const auto* fault = std::get_if<HardwareFault>(&result)) {
            lending.failure = *fault;
            return lending;
        }
        const auto lent = std::get<std::span<const std::uint8_t>>(result);
        // An empty loan is the end, and failure keeps its monostate.
        if (lent.empty()) return lending;
        // The bytes are copied before the next call on the handle, so nothing here depends on how
        // long a loan stays valid.
        lending.bytes.append(reinterpret_cast<const char*>(lent.data()), lent.size());
        // A loan that begins at the room's first byte was read into the room; one that begins
        // elsewhere lies in the files' own memory.
        if (lent.data() != room.data()) ++lending.lentInPlace;
        lending.largestLoan = std::max(lending.largestLoan, lent.size());
    }
}

// On a failed open the expectation names the path, and std::get then throws, so no test goes on
// without a handle.
FileHandle opened(PosixFiles& files, const std::string& path) {
    const OpenResult result = files.openForReading(path);
    EXPECT_TRUE(std::holds_alternative<FileHandle>(result)) << path;
    return std::get<FileHandle>(result);
}

TEST(PosixFilesLend, LendsARegularFilesBytesInPlaceAPieceAtMost) {
    const testing::TempDirectory directory;
    // An empty file, a lone byte, an end exactly on a piece's edge, and five whole pieces with a
    // part of a sixth.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kPieceBytes, 5 * kPieceBytes + 12345}) {
        const std::string bytes = patterned(size, unsigned(size));
        const std::string path = directory.write("FILE" + std::to_string(size), bytes);
        for (const ReadAhead mode : {ReadAhead::OnTheCallersThread, ReadAhead::OnAThreadOfItsOwn}) {
            for (const std::size_t readsBetween : {0, 3}) {
                PosixFiles files({}, mode);
                const FileHandle handle = opened(files, path);
                const Lending lending = lendThrough(files, handle, readsBetween);
                const std::string context = "size " + std::to_string(size) + ", read ahead " +
                                            std::to_string(mode == ReadAhead::OnAThreadOfItsOwn) + ", reads between " +
                                            std::to_string(readsBetween);
                // Compared inside EXPECT_TRUE, so that a failure prints a length and not a
                // megabyte of bytes.
                EXPECT_TRUE(lending.bytes == bytes) << context << ": " << lending.bytes.size() << " bytes";
                EXPECT_TRUE(std::holds_alternative<std::monostate>(lending.failure)) << context;
                EXPECT_LE(lending.largestLoan, kPieceBytes) << context;
                if (size > 0 && readsBetween == 0) {
                    // The size divided by a piece, rounded up: 1 byte and 262144 bytes give one
                    // loan, 1323065 bytes give six. Under the bound above, that is the fewest
                    // loans that can carry the file.
                    EXPECT_EQ(lending.lentInPlace, (size + kPieceBytes - 1) / kPieceBytes) << context;
                }
                // The end stays the end.
                std::uint8_t room[16];
                const LendResult again = files.lendNextBytes(handle, room);
                ASSERT_TRUE(std::holds_alternative<std::span<const std::uint8_t>>(again)) << context;
                EXPECT_TRUE(std::get<std::span<const std::uint8_t>>(again).empty()) << context;
                EXPECT_TRUE(std::holds_alternative<std::monostate>(files.close(handle)));
            }
        }
    }
}

TEST(PosixFilesLend, AFileThatGrewAfterItsEndLendsWhatWasAdded) {
    const testing::TempDirectory directory;
    const std::string first = patterned(2 * kPieceBytes + 5, 1);
    const std::string added = patterned(kPieceBytes + 9, 2);
    for (const ReadAhead mode : {ReadAhead::OnTheCallersThread, ReadAhead::OnAThreadOfItsOwn}) {
        // Written afresh for each mode, since the mode before left the file two growths longer.
        const std::string path = directory.write("GROWS.TXT", first);
        PosixFiles files({}, mode);
        const FileHandle handle = opened(files, path);
        EXPECT_TRUE(lendThrough(files, handle).bytes == first);
        for (int growth = 0; growth < 2; ++growth) {
            // The stream is a temporary, closed at the end of the statement, so the added bytes
            // are in the file before the next loan is asked for.
            std::ofstream(path, std::ios::binary | std::ios::app) << added;
            const Lending after = lendThrough(files, handle);
            EXPECT_TRUE(after.bytes == added) << "growth " << growth << ": " << after.bytes.size() << " bytes lent";
        }
        files.close(handle);
    }
}

// A real read failing in the middle of a regular file (support/failing_mapped_file.hpp).
TEST(PosixFilesLend, AFailedReadComesAfterTheBytesBeforeIt) {
    const testing::TempDirectory directory;
    const std::size_t pageBytes = std::size_t(::sysconf(_SC_PAGESIZE));
    // A whole number of pages, as memory is mapped by the page, and not a whole number of pieces:
    // the failure comes after a piece only partly filled, whose three pages must still be lent.
    const std::string bytes = patterned(4 * kPieceBytes + 3 * pageBytes, 3);
    const testing::FailingMappedFile mapped(directory.write("MAPPED.BIN", bytes), bytes.size());
    ASSERT_TRUE(mapped.mapped());
    for (const ReadAhead mode : {ReadAhead::OnTheCallersThread, ReadAhead::OnAThreadOfItsOwn}) {
        PosixFiles files({}, mode);
        const FileHandle handle = opened(files, "/proc/self/mem");
        // Has to come before the first loan, because reading starts at the descriptor's position.
        ASSERT_TRUE(mapped.seekTo(handle));
        const Lending lending = lendThrough(files, handle);
        const bool threaded = mode == ReadAhead::OnAThreadOfItsOwn;
        EXPECT_TRUE(lending.bytes == bytes) << threaded << ": " << lending.bytes.size() << " bytes lent";
        ASSERT_TRUE(std::holds_alternative<HardwareFault>(lending.failure)) << threaded;
        EXPECT_EQ(std::get<HardwareFault>(lending.failure), HardwareFault::Other) << threaded;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(files.close(handle)));
    }
}

// A file written while it is read, in pieces of odd sizes: the threads reading
// ahead meet its end at different pieces, and what the caller gets is still
// the file's bytes in order, none missing and none twice.
TEST(PosixFilesLend, AFileWrittenWhileItIsReadComesWhole) {
    const testing::TempDirectory directory;
    const std::string whole = patterned(24 * kPieceBytes + 777, 9);
    const std::string path = directory.write("WRITTEN.TXT", whole.substr(0, 3 * kPieceBytes));
    std::atomic<bool> written = false;
    std::thread writer([&] {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        for (std::size_t at = 3 * kPieceBytes, turn = 0; at < whole.size(); ++turn) {
            // The 1 added keeps each turn moving, and the minimum stops at the end of the whole.
            // The sizes run 1, 104730, 209459, 314188, 25701 and so on, up to a piece and a half.
            const std::size_t bytes = std::min(whole.size() - at, 1 + (turn * 104729) % (kPieceBytes + kPieceBytes / 2));
            out.write(whole.data() + at, std::streamsize(bytes));
            // Without the flush the stream could hold small writes back, and the reader would meet
            // fewer of the odd ends.
            out.flush();
            at += bytes;
        }
        written = true;
    });
    PosixFiles files({}, ReadAhead::OnAThreadOfItsOwn);
    const FileHandle handle = opened(files, path);
    std::string got;
    // A lost byte would leave got short for good; the deadline turns that into a failed comparison
    // instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.size() < whole.size() && std::chrono::steady_clock::now() < deadline) {
        const bool allWritten = written;
        // Each call returns at whatever end the file has at that moment, and the loop takes up the
        // reading from there.
        const Lending lending = lendThrough(files, handle, 5);
        ASSERT_TRUE(std::holds_alternative<std::monostate>(lending.failure));
        got += lending.bytes;
        if (lending.bytes.empty() && !allWritten) std::this_thread::yield();
    }
    // The writer holds path, whole and written by reference, so it must be finished before they go
    // out of scope.
    writer.join();
    EXPECT_EQ(got.size(), whole.size());
    EXPECT_TRUE(got == whole) << "the first difference at " << std::distance(got.begin(), std::mismatch(got.begin(), got.end(), whole.begin(), whole.end()).first);
    files.close(handle);
}

TEST(PosixFilesLend, APipesBytesAreReadIntoTheRoom) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string bytes = patterned(3000, 4);
    // Few enough bytes for the pipe to hold with nobody reading; a write larger than its capacity
    // would block here. The write end is closed next, as a reader meets the end of a pipe only
    // when no writer is left.
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(ends[1]);
    PosixFiles files({}, ReadAhead::OnAThreadOfItsOwn);
    // Opening this path gives the files a descriptor of their own on the same pipe. It must happen
    // while ends[0] is still open, or the pipe and its bytes would be gone.
    const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    const FileHandle handle = opened(files, path);
    ::close(ends[0]);
    const Lending lending = lendThrough(files, handle);
    EXPECT_TRUE(lending.bytes == bytes) << lending.bytes.size() << " bytes";
    // Not one loan in place, although reading ahead was asked for.
    EXPECT_EQ(lending.lentInPlace, 0u);
    files.close(handle);
}

}  // namespace
}  // namespace tallyvox::platform::posix
