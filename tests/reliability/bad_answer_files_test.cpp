// Whole runs without a terminal on answer files of every bad kind: each ends
// by itself with a clear outcome (its count, or the channel's failure), loses
// none of the entries before the point where the data ends, and keeps its
// memory flat however big the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "answer_files.hpp"
#include "program_process.hpp"
#include "run_outcome.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {
namespace {

const std::string kCallers = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal/CALLERS.TXT";
const std::vector<std::pair<std::string, std::string>> kSilentAudio = {{"SDL_AUDIODRIVER", "dummy"}};

ProgramResult runOn(const TempDirectory& folder, const std::string& name, const TerminalScript& watch = {}) {
    ProgramOptions options;
    options.directory = folder.path().string();
    options.environment = kSilentAudio;
    options.inputBytes = name + "\r08-01-90\rV\r";
    options.output = StandardOutput::Tail;
    options.timeout = std::chrono::milliseconds(kSanitized ? 110000 : 60000);
    return runWholeProgram(options, watch);
}

// A normal end with this count.
void expectCount(const ProgramResult& run, int count) {
    EXPECT_TRUE(run.exitedWith(kExitNormal)) << "status " << run.status << ", finished " << run.finished;
    EXPECT_TRUE(run.says(countLine(count, "08-01-90"))) << run.output.substr(run.output.size() > 200 ? run.output.size() - 200 : 0);
    EXPECT_TRUE(run.says(kClosingMessage));
}

// A failure with this message, and no count.
void expectFailure(const ProgramResult& run, const std::string& message) {
    EXPECT_TRUE(run.exitedWith(kExitAfterFailure)) << "status " << run.status << ", finished " << run.finished;
    EXPECT_TRUE(run.says(message)) << run.output.substr(run.output.size() > 200 ? run.output.size() - 200 : 0);
    EXPECT_FALSE(run.says(kClosingMessage));
}

// The peak memory of a run on a small answer file, in KB.
long smallRunPeakKb() {
    TempDirectory folder;
    std::filesystem::copy_file(kCallers, folder.path() / "CALLERS.TXT");
    return runOn(folder, "CALLERS.TXT").usage.ru_maxrss;
}

// How much more than on a small file a big run may take: the allocator's and
// the system's noise, far below what holding a piece of the file would cost.
constexpr long kMemorySlackKb = 1024;

TEST(BadAnswerFiles, RandomBytesAndBytes0_26_255Everywhere) {
    TempDirectory folder;
    std::mt19937 random(14);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes) c = char(random());
    folder.write("RANDOM.TXT", bytes);
    // The first byte 26 ends the data of a disk file; what comes before it is taken as items.
    expectCount(runOn(folder, "RANDOM.TXT"), 0);
    for (char& c : bytes)
        if (c == 26) c = 'Z';
    folder.write("RANDOM2.TXT", bytes);
    expectCount(runOn(folder, "RANDOM2.TXT"), 0);

    // Byte 0 is dropped wherever it stands and 255 is a character; 26 ends the data,
    // so the entry after it is never read.
    const auto sprinkled = [](const std::string& text) {
        std::string out;
        for (const char c : text) out += std::string(1, c) + '\0';
        return out;
    };
    const std::string file = sprinkled("From: A\xff" "B\r\n08-15-90\r\n") + "\xff\r\n" +
                             sprinkled("From: C\r\n09-01-90\r\n") + "\x1a" + "From: D\r\n10-01-90\r\n";
    folder.write("ODD.TXT", file);
    expectCount(runOn(folder, "ODD.TXT"), 2);
}

TEST(BadAnswerFiles, AnItemFailsAtItsLimitOfCharactersAndNotBefore) {
    TempDirectory folder;
    const auto fromLine = [](std::size_t characters) { return "From: " + std::string(characters - 6, 'A'); };
    folder.write("LONGEST.TXT", fromLine(32766) + "\r\n08-15-90\r\n");
    expectCount(runOn(folder, "LONGEST.TXT"), 1);
    folder.write("TOOLONG.TXT", fromLine(32767) + "\r\n08-15-90\r\n");
    expectFailure(runOn(folder, "TOOLONG.TXT"), "Illegal function call");
}

TEST(BadAnswerFiles, ALineWithoutEndFailsAtItsLimitAtOnceWithMemoryFlat) {
    // From a FIFO whose writer stays: the run must end without waiting for more.
    TempDirectory folder;
    const std::string fifo = (folder.path() / "ENDLESS").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> runEnded = false;
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string line(40000, 'A');
        [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
        while (!runEnded) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
    });
    const ProgramResult fromFifo = runOn(folder, "ENDLESS");
    runEnded = true;
    // Unblocks a writer that never saw a reader (the run failed before opening).
    ::close(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    writer.join();
    expectFailure(fromFifo, "Illegal function call");

    // 100 MB in one line: the same failure, and no more memory than for a small file.
    writeRepeated((folder.path() / "HUGELINE.TXT").string(), "A", 100u << 20);
    const ProgramResult huge = runOn(folder, "HUGELINE.TXT");
    std::filesystem::remove(folder.path() / "HUGELINE.TXT");
    expectFailure(huge, "Illegal function call");
    if (!kSanitized) {
        EXPECT_LE(huge.usage.ru_maxrss, smallRunPeakKb() + kMemorySlackKb);
    }
}

// Every carriage return is an item: a gigabyte of them is a billion items.
// Flat means no more than on a file of a few megabytes read the same way: a
// file that long already fills every buffer the reading ahead keeps, a fixed
// cost that a small file never pays.
TEST(BadAnswerFiles, AGigabyteOfCarriageReturnsIsReadToItsEndWithMemoryFlat) {
    TempDirectory folder;
    writeRepeated((folder.path() / "SOME.TXT").string(), "\r", 8u << 20);
    const ProgramResult some = runOn(folder, "SOME.TXT");
    expectCount(some, 0);
    const std::uint64_t size = kSanitized ? 32u << 20 : 1u << 30;
    writeRepeated((folder.path() / "CR.TXT").string(), "\r", size);
    const ProgramResult run = runOn(folder, "CR.TXT");
    std::filesystem::remove(folder.path() / "CR.TXT");
    expectCount(run, 0);
    if (!kSanitized) {
        EXPECT_LE(run.usage.ru_maxrss, some.usage.ru_maxrss + kMemorySlackKb)
            << "a small file's run took " << smallRunPeakKb() << " KB";
    }
}

// Acts once, as soon as the program has begun to read the file.
TerminalScript onceReading(const std::string& path, std::function<void()> action) {
    return [path, action = std::move(action), done = false](const RunningProgram& running) mutable -> std::string {
        if (!done && readOffset(running.pid, path).value_or(0) > 0) {
            action();
            done = true;
        }
        return "";
    };
}

// 40 MB of empty lines (the slowest bytes to scan, so the reader is surely still far from the
// end when the test acts), then what the test adds or cuts while the program reads.
constexpr std::uint64_t kUnselectedBytes = 40u << 20;

TEST(BadAnswerFiles, AFileGrowingWhileReadIsReadToWhereverItEnds) {
    TempDirectory folder;
    const std::string path = (folder.path() / "GROWING.TXT").string();
    writeRepeated(path, "\r", kUnselectedBytes);
    // Once the reading has begun, ten pages are added, each with one selected entry:
    // the reader is far behind the end, so it meets every one of them.
    bool added = false;
    const ProgramResult run = runOn(folder, "GROWING.TXT", onceReading(path, [&] {
        std::ofstream file(path, std::ios::binary | std::ios::app);
        for (int i = 0; i < 10; ++i) file << pageOfEntries("08-15-90");
        added = true;
    }));
    ASSERT_TRUE(added) << "the run ended before it read";
    expectCount(run, 10);
}

TEST(BadAnswerFiles, AFileTruncatedWhileReadEndsWhereItWasCut) {
    TempDirectory folder;
    const std::string path = (folder.path() / "CUT.TXT").string();
    // Five selected entries before 8 MB and five after it; the file is cut at 8 MB
    // while the reader is still in its first megabytes.
    writeRepeated(path, "\r", kUnselectedBytes);
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        for (const int megabyte : {2, 3, 4, 5, 6, 10, 12, 14, 16, 18}) {
            file.seekp(std::streamoff(megabyte) << 20);
            file << pageOfEntries("08-15-90");
        }
    }
    bool cut = false;
    const ProgramResult run = runOn(folder, "CUT.TXT", onceReading(path, [&] { cut = ::truncate(path.c_str(), 8 << 20) == 0; }));
    ASSERT_TRUE(cut) << "the run ended before it read";
    expectCount(run, 5);
}

TEST(BadAnswerFiles, AFifoAndDevNull) {
    TempDirectory folder;
    const std::string fifo = (folder.path() / "FIFO").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No one writes: it reads as empty at once.
    expectCount(runOn(folder, "FIFO"), 0);
    // A writer sends two entries and goes.
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string entries = entry32(1, "08-15-90") + entry32(2, "09-15-90");
        [[maybe_unused]] const auto written = ::write(fd, entries.data(), entries.size());
        ::close(fd);
    });
    const ProgramResult fromWriter = runOn(folder, "FIFO");
    ::close(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    writer.join();
    // The writer may come after the program's first read found no one: then it reads as empty.
    EXPECT_TRUE(fromWriter.says(countLine(2, "08-01-90")) || fromWriter.says(countLine(0, "08-01-90")));
    EXPECT_TRUE(fromWriter.exitedWith(kExitNormal));
    expectCount(runOn(folder, "/dev/null"), 0);
}

TEST(BadAnswerFiles, NamesOfEveryBadKind) {
    TempDirectory folder;
    folder.write("A\xff\xfe.TXT", entry32(1, "08-15-90"));
    std::filesystem::create_directory(folder.path() / "ADIR");
    std::filesystem::create_symlink("LOOP2", folder.path() / "LOOP");
    std::filesystem::create_symlink("LOOP", folder.path() / "LOOP2");
    // The entry keeps 255 characters of a 5,000-character name: one name, not found.
    expectFailure(runOn(folder, std::string(5000, 'N')), "File not found");
    expectCount(runOn(folder, "a\xff\xfe.txt"), 1);  // bytes that are no UTF-8 are a name like any
    expectFailure(runOn(folder, "A\xfe\xff.TXT"), "File not found");
    expectFailure(runOn(folder, "ADIR"), "Path/File access error");
    expectFailure(runOn(folder, "LOOP"), "File not found");
    expectFailure(runOn(folder, "ANSWERS?.TXT"), "Bad file name");
    std::string aboveTheRoot;
    for (int i = 0; i < 40; ++i) aboveTheRoot += "../";
    expectFailure(runOn(folder, aboveTheRoot + "X"), "Bad file name");
}

}  // namespace
}  // namespace tallyvox::testing
