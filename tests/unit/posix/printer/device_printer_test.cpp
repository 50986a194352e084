// The device printer on real devices: a pseudo-terminal, /dev/null, /dev/full,
// and paths that are no character device at all. The line printer calls are
// stood in for where a parallel port would be needed.
#include "platform/posix/printer/device_printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/posix/printer/printer_faults.hpp"
#include "support/pty_printer.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::platform::posix {
namespace {

using testing::PtyPrinter;
using testing::TempDirectory;

// A device with no line printer status: a terminal, a serial line, /dev/null.
class NoLinePrinter : public LinePrinterControl {
public:
    std::optional<std::uint8_t> readStatus(int) override { return std::nullopt; }
    void setAbortMode(int) override { ++abortModeSet; }
    int abortModeSet = 0;
};

// A parallel port as far as the calls go, with the status bits the test sets.
class FakeParallelPort : public LinePrinterControl {
public:
    // Read afresh on each call, so a test can change the status after the printer has been opened.
    std::optional<std::uint8_t> readStatus(int) override { return status; }
    void setAbortMode(int) override { ++abortModeSet; }
    std::uint8_t status = kStatusSelected | kStatusNoError;
    int abortModeSet = 0;
};

// Stops at the first byte that is not taken and returns its status, so the bytes after a fault are
// not tried. An empty text gives Ok without a call to the printer.
PrinterStatus writeAll(Printer& printer, std::string_view bytes) {
    for (const char byte : bytes)
        if (const PrinterStatus status = printer.writeByte(std::uint8_t(byte)); status != PrinterStatus::Ok)
            return status;
    return PrinterStatus::Ok;
}

TEST(DevicePrinter, APseudoTerminalGetsTheBytesAsTheyAreAndItsModesBackAtTheClose) {
    PtyPrinter terminal;
    termios before{};
    ::tcgetattr(terminal.slave(), &before);
    // Without output processing on at the start, finding it off during the printing would prove
    // nothing, so the test ends here if the terminal differs.
    ASSERT_NE(before.c_oflag & OPOST, 0u) << "a fresh pseudo-terminal turns line feeds into CR LF";
    NoLinePrinter control;
    DevicePrinter printer(terminal.path(), control);
    ASSERT_EQ(printer.open("a title no device uses"), PrinterStatus::Ok);
    // Terminal modes belong to the device and not to a descriptor, so the test's own slave
    // descriptor sees what the printer set through its own.
    termios during{};
    ::tcgetattr(terminal.slave(), &during);
    EXPECT_EQ(during.c_oflag & OPOST, 0u) << "raw output while the report is printed";
    // The bare line feed after "feed" would arrive as CR LF if output processing were still on.
    // The bytes above 0x7F and the escape sequence must also pass unchanged.
    const std::string report = "line one\r\nfeed\nalone\t\b\x0c\xB1\xDB\x1b[2J";
    EXPECT_EQ(writeAll(printer, report), PrinterStatus::Ok);
    EXPECT_EQ(terminal.received(50), report);
    EXPECT_EQ(control.abortModeSet, 0) << "no abort mode on a terminal";
    printer.close();
    termios after{};
    ::tcgetattr(terminal.slave(), &after);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST(DevicePrinter, OpensWhatIsNoCharacterDeviceNeverAndLeavesARegularFileAsItWas) {
    TempDirectory directory;
    const std::string file = directory.write("REPORT.TXT", "what stood here before\r\n");
    ::chmod(file.c_str(), 0666);
    // Taken after the chmod, which gives everyone write permission, so that a refusal cannot be
    // put down to the file's mode.
    struct stat before{};
    ::stat(file.c_str(), &before);
    ::mkfifo((directory.path() / "fifo").c_str(), 0666);
    NoLinePrinter control;
    // A regular file, a missing one, a directory and a FIFO without a reader. A plain blocking
    // open of that FIFO for writing would hang the test, so it must be refused without waiting.
    for (const std::string& path : {file, (directory.path() / "MISSING.TXT").string(), directory.path().string(),
                                   (directory.path() / "fifo").string()}) {
        DevicePrinter printer(path, control);
        EXPECT_EQ(printer.open(""), PrinterStatus::NoDevice) << path;
        // A failed opening leaves the printer usable as an object: writing repeats NoDevice, and
        // the close that follows must cope with nothing being open.
        EXPECT_EQ(printer.writeByte('x'), PrinterStatus::NoDevice) << path;
        printer.close();
    }
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "MISSING.TXT")) << "never created";
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "what stood here before\r\n");
    struct stat after{};
    ::stat(file.c_str(), &after);
    // Equal contents alone would not show a rewrite with the same bytes; the modification time,
    // compared to the nanosecond, would.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(DevicePrinter, FaultsOfRealDevices) {
    NoLinePrinter control;
    DevicePrinter null("/dev/null", control);
    ASSERT_EQ(null.open(""), PrinterStatus::Ok);
    EXPECT_EQ(writeAll(null, "takes everything"), PrinterStatus::Ok);

    // This device opens like any other and fails on the write, so the fault can only come from
    // writeByte.
    DevicePrinter full("/dev/full", control);
    ASSERT_EQ(full.open(""), PrinterStatus::Ok);
    EXPECT_EQ(full.writeByte('x'), PrinterStatus::OutOfPaper) << "ENOSPC";

    PtyPrinter terminal;
    // Opened while the master is still there; the hang-up has to come between the opening and the
    // write for the write itself to fail.
    DevicePrinter hungUp(terminal.path(), control);
    ASSERT_EQ(hungUp.open(""), PrinterStatus::Ok);
    terminal.closeMaster();
    EXPECT_EQ(hungUp.writeByte('x'), PrinterStatus::Other) << "EIO from a terminal, which has no status";
}

// A pseudo-terminal whose master side nobody reads takes some kilobytes and
// then no more: the byte it does not take within the bound is "not ready",
// and a reader that comes back in time lets the writing go on.
TEST(DevicePrinter, AByteTheDeviceDoesNotTakeWithinTheBoundIsNotReady) {
    constexpr std::chrono::milliseconds kBound{300};
    PtyPrinter terminal;
    NoLinePrinter control;
    DevicePrinter printer(terminal.path(), control, kBound);
    ASSERT_EQ(printer.open(""), PrinterStatus::Ok);
    PrinterStatus status = PrinterStatus::Ok;
    // Also counts the byte that is refused, since the loop increments before it tests the status
    // again: 4095 bytes accepted and one refused give 4096.
    std::size_t taken = 0;
    auto lastByte = std::chrono::steady_clock::now();
    // The limit of 1,048,576 bytes ends the loop if the printer never refuses one.
    for (; taken < (1u << 20) && status == PrinterStatus::Ok; ++taken) {
        // Set anew before each byte, so that after the loop the difference covers only the refused
        // write and not the time spent filling the terminal.
        lastByte = std::chrono::steady_clock::now();
        status = printer.writeByte('x');
    }
    const auto waited = std::chrono::steady_clock::now() - lastByte;
    EXPECT_EQ(status, PrinterStatus::NotReady) << "after " << taken << " bytes";
    EXPECT_GE(waited, kBound);
    // Two seconds of slack for a busy machine; the lower limit has none, because giving up early
    // would be an error at any load.
    EXPECT_LT(waited, kBound + std::chrono::milliseconds(2000));
    printer.close();

    // Read while the printer waits: no byte is refused.
    PtyPrinter readLater;
    // The bound of 5000 ms is far longer than the 200 ms the reader sleeps, so the stall must end
    // in success.
    DevicePrinter patient(readLater.path(), control, std::chrono::milliseconds(5000));
    ASSERT_EQ(patient.open(""), PrinterStatus::Ok);
    // 4096 bytes more than the first terminal was offered before it refused, so the writing is
    // expected to stall until the reader starts.
    const std::string report(taken + 4096, 'y');
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Looked at between reads, so a report that never arrives whole does not keep the reader
        // looping and the join below waiting.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (std::size_t got = 0; got < report.size() && std::chrono::steady_clock::now() < giveUp;)
            got += readLater.received().size();
    });
    // EXPECT and not ASSERT: a failed ASSERT would return here with the thread still joinable, and
    // its destructor would end the whole test program.
    EXPECT_EQ(writeAll(patient, report), PrinterStatus::Ok);
    reader.join();
}

TEST(DevicePrinter, APrinterWithStatusBitsIsPutInAbortModeAndItsFaultsReadFromThem) {
    struct Case {
        const char* name;
        std::uint8_t status;
        PrinterStatus fault;
    };
    // kStatusNoError is set when all is well, so the case for the error line is the one that
    // leaves it out. "off line" likewise leaves out kStatusSelected and expects NotReady.
    const Case cases[] = {
        {"paper out", kStatusSelected | kStatusNoError | kStatusPaperOut, PrinterStatus::OutOfPaper},
        {"off line", kStatusNoError, PrinterStatus::NotReady},
        {"the error line", kStatusSelected, PrinterStatus::WriteFault},
        {"nothing amiss", kStatusSelected | kStatusNoError, PrinterStatus::Other},
    };
    for (const Case& c : cases) {
        // A hung-up pseudo-terminal refuses the write with EIO, as a parallel port that fails does.
        PtyPrinter terminal;
        // A new port for each case starts selected and without error, so the opening and the first
        // byte succeed and the count of abort mode calls starts at 0.
        FakeParallelPort port;
        DevicePrinter printer(terminal.path(), port);
        ASSERT_EQ(printer.open(""), PrinterStatus::Ok);
        EXPECT_EQ(port.abortModeSet, 1) << c.name;
        EXPECT_EQ(printer.writeByte('a'), PrinterStatus::Ok);
        terminal.closeMaster();
        // Changed only after the opening and a good write, so the expected fault can come only
        // from bits read when the write fails. With paper out added, the same failed write must
        // give OutOfPaper instead of Other.
        port.status = c.status;
        EXPECT_EQ(printer.writeByte('b'), c.fault) << c.name;
    }
}

}  // namespace
}  // namespace tallyvox::platform::posix
