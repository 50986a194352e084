/*
 * Tests opening, reading, classifying and closing files through PosixFiles, together with the
 * tables that turn errno values into refusals or hardware faults and the letter folding behind
 * file name matching. Results are reduced to an Outcome, or to a file's bytes, so that one table
 * of cases can hold successes and failures side by side. The fixture gives each test its own
 * temporary directory and its own PosixFiles, and contentsOf runs a path through open, reads up to
 * the end, and close. The later tests use real system objects instead of plain files: a lowered
 * descriptor limit, a FIFO with a writer thread, and a pseudo-terminal.
 */
#include "platform/posix/files/posix_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/posix/files/case_insensitive_path.hpp"
#include "platform/posix/files/file_errors.hpp"
#include "support/table_cases.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::platform::posix {
namespace {

using Outcome = std::variant<std::monostate, OpenRefusal, TransferRefusal, HardwareFault>;

// A successful open becomes monostate and the handle itself is dropped, so two results compare
// equal whenever they succeeded or failed for the same reason.
Outcome outcomeOf(const OpenResult& result) {
    if (const auto* refused = std::get_if<OpenRefused>(&result)) return refused->reason;
    if (const auto* fault = std::get_if<HardwareFault>(&result)) return *fault;
    return std::monostate{};
}
// Serves both reads and closes, whose results share the same two failure alternatives. A read's
// byte count is dropped, as the handle is in outcomeOf.
template <typename Result>
Outcome transferOutcomeOf(const Result& result) {
    if (const auto* refused = std::get_if<TransferRefused>(&result)) return refused->reason;
    if (const auto* fault = std::get_if<HardwareFault>(&result)) return *fault;
    return std::monostate{};
}

TEST(PosixFileErrors, OpenErrnoTable) {
    struct Case {
        int error;
        Outcome outcome;
    };
    const Case cases[] = {
        {ENOENT, OpenRefusal::FileNotFound},       {ENOTDIR, OpenRefusal::PathNotFound},
        {EACCES, OpenRefusal::AccessDenied},       {EISDIR, OpenRefusal::AccessDenied},
        {EPERM, OpenRefusal::AccessDenied},        {EBUSY, OpenRefusal::SharingViolation},
        {EAGAIN, OpenRefusal::LockViolation},      {EMFILE, OpenRefusal::NoFreeHandle},
        {ENFILE, OpenRefusal::NoFreeHandle},       {ENAMETOOLONG, OpenRefusal::BadName},
        {ELOOP, OpenRefusal::Other},               {ENOMEM, OpenRefusal::Other},
        {EIO, HardwareFault::Other},               {ENXIO, HardwareFault::NoSuchUnit},
        {ENODEV, HardwareFault::NoSuchUnit},       {ENOMEDIUM, HardwareFault::DriveNotReady},
        {EMEDIUMTYPE, HardwareFault::UnreadableMedium},
    };
    for (const auto& c : cases) EXPECT_EQ(outcomeOf(openFailureOf(c.error)), c.outcome) << "errno " << c.error;
}

TEST(PosixFileErrors, ReadAndCloseErrnoTables) {
    struct Case {
        int error;
        Outcome read;
        Outcome close;
    };
    // EAGAIN is the row where the two columns part: a read reports a lock violation, a close
    // reports Other. The hardware errors map alike in both.
    const Case cases[] = {
        {EIO, HardwareFault::Other, HardwareFault::Other},
        {ENXIO, HardwareFault::NoSuchUnit, HardwareFault::NoSuchUnit},
        {ENOMEDIUM, HardwareFault::DriveNotReady, HardwareFault::DriveNotReady},
        {EAGAIN, TransferRefusal::LockViolation, TransferRefusal::Other},
        {EBADF, TransferRefusal::Other, TransferRefusal::Other},
        {EISDIR, TransferRefusal::Other, TransferRefusal::Other},
    };
    testing::forEachCase(
        cases,
        [](std::ostream& input, const Case& c) { input << "errno " << c.error << " (" << std::strerror(c.error) << ")"; },
        [](const Case& c) {
            EXPECT_EQ(transferOutcomeOf(readFailureOf(c.error)), c.read) << "on a read";
            EXPECT_EQ(transferOutcomeOf(closeFailureOf(c.error)), c.close) << "on a close";
        });
}

// Reads the whole file through 512-byte blocks.
std::string readWhole(PosixFiles& files, FileHandle handle) {
    std::string bytes;
    std::uint8_t block[512];
    // A short read does not end the loop; only a read of 0 bytes does. With full blocks, 300000
    // bytes take 585 reads of 512, one of 480, and a last one that returns 0.
    for (;;) {
        const ReadResult result = files.read(handle, block);
        // A refused or faulted read makes std::get throw, so the test fails with an exception
        // instead of comparing a partial string.
        const std::size_t got = std::get<std::size_t>(result);
        if (got == 0) return bytes;
        // Takes just the first got bytes, since the rest of the block may still hold bytes of an
        // earlier read.
        bytes.append(reinterpret_cast<const char*>(block), got);
    }
}

// GoogleTest builds a new fixture for each test, so no files or handles carry over. The members
// are destroyed in reverse order: files goes before the directory its paths point into.
class PosixFilesTest : public ::testing::Test {
protected:
    // Opens the path and gives the file's bytes, or the refusal.
    std::variant<std::string, Outcome> contentsOf(const std::string& path) {
        const OpenResult result = files.openForReading(path);
        if (!std::holds_alternative<FileHandle>(result)) return outcomeOf(result);
        const FileHandle handle = std::get<FileHandle>(result);
        std::string bytes = readWhole(files, handle);
        // EXPECT is needed here: ASSERT returns without a value and would not compile in a
        // function that returns one.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(files.close(handle)));
        return bytes;
    }

    testing::TempDirectory directory;
    PosixFiles files;
};

TEST_F(PosixFilesTest, NamesNotFoundAsTypedAreMatchedWithoutRegardToCase) {
    // The two names differ in case alone, so this test needs a file system that tells case apart;
    // otherwise the second write would replace the first.
    directory.write("exact/ANSWERS.TXT", "upper");
    directory.write("exact/answers.txt", "lower");
    directory.write("order/answers.TXT", "a");
    directory.write("order/Answers.txt", "A");  // 'A' sorts before 'a'
    directory.write("order/aNSWERS.TXT", "aN");
    directory.write("Deep/Er/File.Txt", "deep");
    directory.write("plain.txt", "plain");
    directory.write("QUOTE.TXT", "q");
    const std::string root = directory.path().string();
    struct Case {
        std::string name;
        std::variant<std::string, Outcome> result;
    };
    // The name as typed wins when it exists; among several names that match without regard to
    // case, the first in byte order wins. For /order/ANSWERS.TXT that is Answers.txt (0x41) ahead
    // of both names that begin with 0x61. A missing last part gives FileNotFound, a missing or
    // non-directory part before it PathNotFound, and a directory as the target AccessDenied.
    const Case cases[] = {
        {"/exact/ANSWERS.TXT", std::string("upper")},
        {"/exact/answers.txt", std::string("lower")},
        {"/EXACT/ANSWERS.TXT", std::string("upper")},  // a directory matched, then the exact file
        {"/order/ANSWERS.TXT", std::string("A")},
        {"/DEEP/ER/FILE.TXT", std::string("deep")},
        {"/deep/er/file.txt", std::string("deep")},
        {"/PLAIN.TXT", std::string("plain")},
        {"/quote.txt", std::string("q")},
        {"/MISSING.TXT", Outcome{OpenRefusal::FileNotFound}},
        {"/NODIR/PLAIN.TXT", Outcome{OpenRefusal::PathNotFound}},
        {"/DEEP/NODIR/FILE.TXT", Outcome{OpenRefusal::PathNotFound}},
        {"/PLAIN.TXT/X", Outcome{OpenRefusal::PathNotFound}},
        {"/plain.txt/X", Outcome{OpenRefusal::PathNotFound}},
        {"/DEEP", Outcome{OpenRefusal::AccessDenied}},
        {"/PLAIN.TX", Outcome{OpenRefusal::FileNotFound}},
    };
    for (const auto& c : cases) EXPECT_EQ(contentsOf(root + c.name), c.result) << c.name;
}

TEST_F(PosixFilesTest, ANameOfCodePage437TextIsFoundUnderItsUtf8Spelling) {
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, the b and e of "ber" would be read as part of \xBC.
    directory.write("\xC3\xBC" "ber.txt", "u-umlaut");         // \u00FC in UTF-8, code 0x81 in code page 437
    directory.write("\xC3\x84" "rger/Liste.txt", "a-umlaut");  // \u00C4, code 0x8E
    directory.write("\x81" "X.TXT", "raw byte");                 // a name of that very byte wins
    const std::string root = directory.path().string();
    struct Case {
        std::string name;
        std::variant<std::string, Outcome> result;
    };
    // A lone 0x81 is not valid UTF-8, so it can be told from the spelling C3 BC. Both forms lead
    // to the same file, while the rest of the name is still matched without regard to case.
    const Case cases[] = {
        {"/\x81" "BER.TXT", std::string("u-umlaut")},          // typed at the keyboard, upper-cased
        {"/\x81" "ber.txt", std::string("u-umlaut")},
        {"/\xC3\xBC" "ber.txt", std::string("u-umlaut")},     // given in UTF-8 by a script
        {"/\xC3\xBC" "BER.TXT", std::string("u-umlaut")},
        {"/\x8E" "RGER/LISTE.TXT", std::string("a-umlaut")},
        {"/\x81" "X.TXT", std::string("raw byte")},
        {"/\x81" "BERX.TXT", Outcome{OpenRefusal::FileNotFound}},
        {"/\x8E" "RGER/NONE.TXT", Outcome{OpenRefusal::FileNotFound}},
        {"/\x81" "/X.TXT", Outcome{OpenRefusal::PathNotFound}},
    };
    testing::forEachCase(
        cases, [](std::ostream& input, const Case& c) { input << "name " << testing::visibleBytes(c.name); },
        [&](const Case& c) { EXPECT_EQ(contentsOf(root + c.name), c.result); });
}

TEST_F(PosixFilesTest, WithNoHandleFreeAFileThatIsThereIsNotCalledMissing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime needs descriptors of its own to check a call";
#endif
    directory.write("ANSWERS.TXT", "upper");
    directory.write("callers.txt", "lower");
    const std::string root = directory.path().string();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // can raise the soft one back afterwards.
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;  // every descriptor up to the limit
    // Each dup takes the lowest free descriptor, so the loop fills every gap below 64 and stops at
    // the first failure. It needs descriptor 0 to be open; otherwise dup fails with EBADF and the
    // check for EMFILE below catches it.
    for (int fd; (fd = ::dup(0)) >= 0;) taken.push_back(fd);
    // Saved at once, before a later call can overwrite errno. It is checked only after the
    // cleanup, because an ASSERT failing here would return with the descriptors still taken and
    // the limit still low.
    const int error = errno;
    struct Case {
        std::string name;
        Outcome outcome;
    };
    const Case cases[] = {
        {"/ANSWERS.TXT", Outcome{OpenRefusal::NoFreeHandle}},   // as it stands
        {"/CALLERS.TXT", Outcome{OpenRefusal::NoFreeHandle}},   // only by listing the folder
        {"/MISSING.TXT", Outcome{OpenRefusal::NoFreeHandle}},   // without a handle it cannot be told
    };
    std::vector<std::variant<std::string, Outcome>> got;
    // The outcomes are collected while no descriptor is free and compared after the descriptors
    // and the limit are given back.
    for (const auto& c : cases) got.push_back(contentsOf(root + c.name));
    for (const int fd : taken) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_EQ(error, EMFILE);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got[i], (std::variant<std::string, Outcome>(cases[i].outcome))) << cases[i].name;
    // The same name opens once descriptors are free again, which shows that the refusal came from
    // the shortage and not from the name.
    EXPECT_EQ(contentsOf(root + "/CALLERS.TXT"), (std::variant<std::string, Outcome>(std::string("lower"))));
}

TEST_F(PosixFilesTest, AFileWithoutReadPermissionIsRefused) {
    // Root passes the permission check, so the open would succeed and the expected refusal could
    // not occur.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string path = directory.write("SECRET.TXT", "x");
    ::chmod(path.c_str(), 0);
    EXPECT_EQ(contentsOf(path), (std::variant<std::string, Outcome>(Outcome{OpenRefusal::AccessDenied})));
}

TEST_F(PosixFilesTest, LargeFilesComeThroughBlocksUnchanged) {
    std::string bytes;
    // i * 7 repeats every 256 bytes and i / 256 adds one each time, so neighbouring blocks differ:
    // bytes 0, 256 and 512 are 0, 1 and 2. A block lost, doubled or swapped with its neighbour
    // would change the result.
    for (int i = 0; i < 300000; ++i) bytes += char(i * 7 + i / 256);
    const std::string path = directory.write("BIG.BIN", bytes);
    EXPECT_EQ(contentsOf(path), (std::variant<std::string, Outcome>(bytes)));
    EXPECT_FALSE(files.isCharacterDevice(std::get<FileHandle>(files.openForReading(path))));
}

TEST_F(PosixFilesTest, ADeviceIsACharacterDevice) {
    const OpenResult result = files.openForReading("/dev/null");
    ASSERT_TRUE(std::holds_alternative<FileHandle>(result));
    const FileHandle handle = std::get<FileHandle>(result);
    EXPECT_TRUE(files.isCharacterDevice(handle));
    EXPECT_TRUE(files.setRawTransfer(handle));  // nothing to switch
    std::uint8_t byte = 0;
    // The span has room for one byte, so a count of 0 means end of input and not an empty request.
    EXPECT_EQ(std::get<std::size_t>(files.read(handle, std::span(&byte, 1))), 0u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(files.close(handle)));
}

TEST_F(PosixFilesTest, AFifoOpensAtOnceAndItsReadsWaitForTheWriter) {
    const std::string path = (directory.path() / "FIFO").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // No one writes: the open does not wait for a writer, and the FIFO reads as empty.
    EXPECT_EQ(contentsOf(path), (std::variant<std::string, Outcome>(std::string())));

    // A writer that is slow to write: the reads wait for its bytes, up to its end.
    const OpenResult result = files.openForReading(path);
    ASSERT_TRUE(std::holds_alternative<FileHandle>(result));
    // Opening a FIFO for writing waits for a reader; the handle opened above is already one. The
    // 50 ms pause then leaves the write end open with nothing in it.
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(fd, "From: A", 7), 7);
        ::close(fd);
    });
    // With no writer yet, a read would return 0 and readWhole would end with an empty string.
    // Starting at about 10 ms puts the first read before the bytes arrive at about 50 ms, so it
    // has to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the writer has opened its end
    const std::string bytes = readWhole(files, std::get<FileHandle>(result));
    // A std::thread destroyed while still joinable ends the program, so the join comes before the
    // test can leave.
    writer.join();
    EXPECT_EQ(bytes, "From: A");
    files.close(std::get<FileHandle>(result));
}

TEST_F(PosixFilesTest, ATerminalIsMadeRawAndRestoredOnClose) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminals";
    const std::string slave = ::ptsname(master);
    // Terminal settings belong to the terminal and not to a descriptor, so this second descriptor
    // sees what setRawTransfer changes, and can still read the settings after the handle is
    // closed.
    const int watcher = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(watcher, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(watcher, &before), 0);
    // If the terminal did not start in line mode, the checks for raw mode and for its restoration
    // would prove nothing.
    ASSERT_TRUE(before.c_lflag & ICANON);

    const FileHandle handle = std::get<FileHandle>(files.openForReading(slave));
    ASSERT_TRUE(files.isCharacterDevice(handle));
    ASSERT_TRUE(files.setRawTransfer(handle));
    termios raw{};
    ::tcgetattr(watcher, &raw);
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(raw.c_iflag & ICRNL);

    const char typed[] = "A\r\x04\x1a";  // CR, Ctrl-D and Ctrl-Z pass as bytes
    ASSERT_EQ(::write(master, typed, 4), 4);
    std::uint8_t got[4] = {};
    // A raw terminal may hand over fewer bytes than asked for, so the reads add up until all four
    // have come.
    std::size_t total = 0;
    while (total < 4) total += std::get<std::size_t>(files.read(handle, std::span(got + total, 4 - total)));
    // The lengths are given explicitly: got has no terminating zero, and the zero that ends typed
    // was never sent.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 4), std::string(typed, 4));

    EXPECT_TRUE(std::holds_alternative<std::monostate>(files.close(handle)));
    termios after{};
    ::tcgetattr(watcher, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    ::close(watcher);
    ::close(master);
}

TEST(CaseInsensitivePath, EqualityFoldsOnlyTheLettersAToZ) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // 0xE9 and 0xC9 also differ by 32, as a letter's two cases do, yet bytes above ASCII must stay
    // distinct. "a" and "ab" check that a mere prefix is not a match.
    const Case cases[] = {
        {"answers.txt", "ANSWERS.TXT", true}, {"AnSwErS", "aNsWeRs", true}, {"a", "ab", false},
        {"[", "{", false},  // 0x5B and 0x7B differ by 32 but are no letters
        {"\xE9", "\xC9", false}, {"", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(equalIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace tallyvox::platform::posix
