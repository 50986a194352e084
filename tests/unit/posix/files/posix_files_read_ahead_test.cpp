// A regular file read ahead on a thread of its own reads exactly as one read
// on the caller's thread: the same bytes in the same blocks, the end, a failed
// read where it is met, and a file that grew after its end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/posix/files/posix_files.hpp"
#include "platform/posix/files/read_ahead_thread.hpp"
#include "support/failing_mapped_file.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::platform::posix {
namespace {

using ReadAhead = PosixFiles::ReadAhead;
constexpr std::size_t kPieceBytes = 256 * 1024;  // what the files read from the system at once

// Bytes that differ from one position to the next, and from one file to another.
std::string patterned(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 4099 + seed * 17) & 0xFF);
    return bytes;
}

// A read's outcome in a form that compares: the bytes delivered, or why none came.
using Outcome = std::variant<std::size_t, TransferRefusal, HardwareFault>;
Outcome outcomeOf(const ReadResult& result) {
    if (const auto* refused = std::get_if<TransferRefused>(&result)) return refused->reason;
    if (const auto* fault = std::get_if<HardwareFault>(&result)) return *fault;
    return std::get<std::size_t>(result);
}

// What a run of reads gave: the bytes, the size of every block, and how it ended.
struct Reading {
    std::string bytes;
    std::vector<std::size_t> blockSizes;
    Outcome end;  // the 0 of the end, or the failure
};

// Reads until the end or a failure, asking for blocks of the sizes given, in turn.
Reading readThrough(PosixFiles& files, FileHandle handle, const std::vector<std::size_t>& askedSizes) {
    Reading reading{{}, {}, std::size_t{0}};
    std::vector<std::uint8_t> block(*std::max_element(askedSizes.begin(), askedSizes.end()));
    for (std::size_t turn = 0;; ++turn) {
        const std::size_t asked = askedSizes[turn % askedSizes.size()];
        const ReadResult result = files.read(handle, std::span(block.data(), asked));
        const auto* got = std::get_if<std::size_t>(&result);
        if (got == nullptr || *got == 0) {
            reading.end = outcomeOf(result);
            return reading;
        }
        EXPECT_LE(*got, asked);
        reading.bytes.append(reinterpret_cast<const char*>(block.data()), *got);
        reading.blockSizes.push_back(*got);
    }
}

FileHandle opened(PosixFiles& files, const std::string& path) {
    const OpenResult result = files.openForReading(path);
    EXPECT_TRUE(std::holds_alternative<FileHandle>(result)) << path;
    return std::get<FileHandle>(result);
}

bool isEnd(const Outcome& outcome) { return outcome == Outcome(std::size_t{0}); }

const std::vector<std::size_t> kMixedBlocks = {1, 7, 512, 4096, 65536, 300000, 1 << 20, 3};

// The threads reading ahead, by the name they go by, as the system sees them.
constexpr const char* kReaderName = "read ahead";
std::vector<std::filesystem::path> readerThreads() {
    std::vector<std::filesystem::path> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == kReaderName) found.push_back(task.path());
    }
    return found;
}

// A thread joined may stay listed a moment after the join returns, while the
// system finishes its exit; one that was never stopped stays for good.
bool readerThreadsGone() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!readerThreads().empty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The signal mask of a thread, from the system's view of it.
std::uint64_t blockedSignalsOf(const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

TEST(PosixFilesReadAhead, GivesTheBytesInTheBlocksTheCallersThreadGives) {
    const testing::TempDirectory directory;
    const std::size_t sizes[] = {0, 1, kPieceBytes - 1, kPieceBytes, 3 * kPieceBytes + 1, 5 * kPieceBytes + 12345,
                                 (5u << 20) + 77};
    for (const std::size_t size : sizes) {
        const std::string bytes = patterned(size, unsigned(size));
        const std::string path = directory.write("FILE" + std::to_string(size), bytes);
        PosixFiles here;
        PosixFiles ahead({}, ReadAhead::OnAThreadOfItsOwn);
        for (const auto& blocks : {kMixedBlocks, std::vector<std::size_t>{kPieceBytes}, std::vector<std::size_t>{100}}) {
            const FileHandle hereHandle = opened(here, path);
            const FileHandle aheadHandle = opened(ahead, path);
            const Reading expected = readThrough(here, hereHandle, blocks);
            const Reading got = readThrough(ahead, aheadHandle, blocks);
            EXPECT_TRUE(got.bytes == bytes) << "size " << size << ": " << got.bytes.size() << " bytes read";
            EXPECT_EQ(got.blockSizes, expected.blockSizes) << "size " << size;
            EXPECT_TRUE(isEnd(got.end)) << "size " << size;
            // The end stays the end.
            std::uint8_t one[1];
            EXPECT_TRUE(isEnd(outcomeOf(ahead.read(aheadHandle, one)))) << "size " << size;
            EXPECT_TRUE(std::holds_alternative<std::monostate>(ahead.close(aheadHandle)));
            EXPECT_TRUE(std::holds_alternative<std::monostate>(here.close(hereHandle)));
        }
    }
}

TEST(PosixFilesReadAhead, AFileThatGrewAfterItsEndGivesWhatWasAdded) {
    const testing::TempDirectory directory;
    const std::string first = patterned(2 * kPieceBytes + 5, 1);
    const std::string added = patterned(kPieceBytes + 9, 2);
    for (const ReadAhead mode : {ReadAhead::OnTheCallersThread, ReadAhead::OnAThreadOfItsOwn}) {
        const std::string path = directory.write("GROWS.TXT", first);
        PosixFiles files({}, mode);
        const FileHandle handle = opened(files, path);
        const Reading before = readThrough(files, handle, kMixedBlocks);
        EXPECT_TRUE(before.bytes == first && isEnd(before.end));
        for (int growth = 0; growth < 2; ++growth) {
            std::ofstream(path, std::ios::binary | std::ios::app) << added;
            const Reading after = readThrough(files, handle, kMixedBlocks);
            EXPECT_TRUE(after.bytes == added) << "growth " << growth << ": " << after.bytes.size() << " bytes read";
            EXPECT_TRUE(isEnd(after.end));
        }
        files.close(handle);
    }
}

// A real read failing in the middle of a regular file (support/failing_mapped_file.hpp).
TEST(PosixFilesReadAhead, AFailedReadReachesTheCallerWhereItsReadingMeetsIt) {
    const testing::TempDirectory directory;
    const std::size_t pageBytes = std::size_t(::sysconf(_SC_PAGESIZE));
    // More pieces than the thread keeps ready, so the failure is read well ahead of the caller.
    const std::string bytes = patterned(4 * kPieceBytes + 3 * pageBytes, 3);
    const testing::FailingMappedFile mapped(directory.write("MAPPED.BIN", bytes), bytes.size());
    ASSERT_TRUE(mapped.mapped());

    for (const ReadAhead mode : {ReadAhead::OnTheCallersThread, ReadAhead::OnAThreadOfItsOwn}) {
        for (const auto& blocks : {kMixedBlocks, std::vector<std::size_t>{4096}}) {
            PosixFiles files({}, mode);
            const FileHandle handle = opened(files, "/proc/self/mem");
            // Before the first read: the thread starts there, at the descriptor's position.
            ASSERT_TRUE(mapped.seekTo(handle));
            const Reading reading = readThrough(files, handle, blocks);
            const bool threaded = mode == ReadAhead::OnAThreadOfItsOwn;
            EXPECT_TRUE(reading.bytes == bytes) << threaded << ": " << reading.bytes.size() << " bytes read";
            EXPECT_EQ(reading.end, Outcome(HardwareFault::Other)) << threaded;
            // Read again, the failure comes again, as the system gives it.
            std::uint8_t one[1];
            EXPECT_EQ(outcomeOf(files.read(handle, one)), Outcome(HardwareFault::Other)) << threaded;
            EXPECT_TRUE(std::holds_alternative<std::monostate>(files.close(handle)));
        }
    }
}

// Once close() has returned, no thread reads the descriptor: the next file
// opened gets its number, and a thread still reading it would take its bytes.
TEST(PosixFilesReadAhead, ClosingStopsTheThreadWhateverItIsDoing) {
    const testing::TempDirectory directory;
    const std::string big = patterned(8 * kPieceBytes + 3, 4);
    const std::string next = patterned(3 * kPieceBytes + 11, 5);
    const std::string bigPath = directory.write("BIG.BIN", big);
    const std::string nextPath = directory.write("NEXT.BIN", next);
    // How much of the big file is read before it is closed: nothing (no thread
    // yet), a block (the thread reads ahead), half, all but the end, all.
    const std::size_t readBeforeClosing[] = {0, 1, 4 * kPieceBytes, big.size(), big.size() + 1};
    PosixFiles files({}, ReadAhead::OnAThreadOfItsOwn);
    for (int cycle = 0; cycle < 40; ++cycle) {
        for (const std::size_t wanted : readBeforeClosing) {
            const FileHandle bigHandle = opened(files, bigPath);
            std::vector<std::uint8_t> block(65536);
            for (std::size_t done = 0; done < wanted;) {
                const ReadResult result = files.read(bigHandle, std::span(block.data(), std::min(block.size(), wanted - done)));
                const std::size_t got = std::get<std::size_t>(result);
                if (got == 0) break;
                done += got;
            }
            EXPECT_TRUE(std::holds_alternative<std::monostate>(files.close(bigHandle)));
            const FileHandle nextHandle = opened(files, nextPath);
            ASSERT_EQ(nextHandle, bigHandle) << "the descriptor's number was not taken again";
            const Reading reading = readThrough(files, nextHandle, kMixedBlocks);
            EXPECT_TRUE(reading.bytes == next) << "after " << wanted << " bytes: " << reading.bytes.size() << " read";
            files.close(nextHandle);
        }
    }
    EXPECT_TRUE(readerThreadsGone());
}

std::size_t openDescriptors() {
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                     std::filesystem::directory_iterator()));
}

// Files left open are stopped and closed with the files, each thread first.
TEST(PosixFilesReadAhead, TheFilesGoneLeaveNoDescriptorAndNoReaderBehind) {
    const testing::TempDirectory directory;
    const std::string bytes = patterned(6 * kPieceBytes, 6);
    const std::string path = directory.write("LEFT.BIN", bytes);
    const std::size_t descriptorsBefore = openDescriptors();
    for (int cycle = 0; cycle < 50; ++cycle) {
        PosixFiles files({}, ReadAhead::OnAThreadOfItsOwn);
        for (int file = 0; file < 4; ++file) {
            const FileHandle handle = opened(files, path);
            std::uint8_t block[512];
            if (file > 0) {
                EXPECT_EQ(outcomeOf(files.read(handle, block)), Outcome(sizeof block));
            }
        }
    }
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    EXPECT_TRUE(readerThreadsGone());
    // Had a thread outlived its files, it would read the descriptor of this one.
    PosixFiles files({}, ReadAhead::OnAThreadOfItsOwn);
    const Reading reading = readThrough(files, opened(files, path), kMixedBlocks);
    EXPECT_TRUE(reading.bytes == bytes);
}

// The first piece is read on the caller's thread: a file that fits in it, or
// one not read yet, has no thread.
TEST(PosixFilesReadAhead, OnlyAFileLongerThanAPieceIsReadOnAThread) {
    const testing::TempDirectory directory;
    struct Case {
        std::size_t size;
        std::size_t readersAfterTheFirstRead;
    };
    // The threads are looked for while they wait for a free buffer: the files
    // they read are longer than the buffers hold, so they cannot have ended yet.
    constexpr std::size_t kReaders = ReadAheadThread::kReaders;
    const Case cases[] = {
        {0, 0}, {100, 0}, {kPieceBytes - 1, 0}, {12 * kPieceBytes, kReaders}, {16 * kPieceBytes + 1, kReaders}};
    for (const Case& c : cases) {
        const std::string path = directory.write("SIZED.BIN", patterned(c.size, 8));
        PosixFiles files({}, ReadAhead::OnAThreadOfItsOwn);
        const FileHandle handle = opened(files, path);
        EXPECT_EQ(readerThreads().size(), 0u) << "size " << c.size << ", opened";
        std::uint8_t block[512];
        EXPECT_EQ(outcomeOf(files.read(handle, block)), Outcome(std::min(c.size, sizeof block))) << "size " << c.size;
        EXPECT_EQ(readerThreads().size(), c.readersAfterTheFirstRead) << "size " << c.size;
        files.close(handle);
        ASSERT_TRUE(readerThreadsGone());
    }
}

TEST(PosixFilesReadAhead, TheThreadTakesNoSignalOfTheProgram) {
    const testing::TempDirectory directory;
    const std::string path = directory.write("SIGNALS.BIN", patterned(16 * kPieceBytes, 7));
    PosixFiles files({}, ReadAhead::OnAThreadOfItsOwn);
    const FileHandle handle = opened(files, path);
    std::uint8_t block[512];
    ASSERT_EQ(outcomeOf(files.read(handle, block)), Outcome(sizeof block));
    // The file is longer than the buffers: the threads wait for one to be free.
    const auto readers = readerThreads();
    ASSERT_EQ(readers.size(), ReadAheadThread::kReaders);
    for (const auto& reader : readers) {
        const std::uint64_t blocked = blockedSignalsOf(reader);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGPIPE, SIGCHLD, SIGALRM, SIGUSR1, SIGCONT})
            EXPECT_TRUE(blocked & (std::uint64_t{1} << (signal - 1))) << "signal " << signal << ", " << reader;
    }
    files.close(handle);
}

}  // namespace
}  // namespace tallyvox::platform::posix
