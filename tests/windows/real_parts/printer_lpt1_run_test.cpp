// The Windows printer's LPT1 under Wine, as a board's PC meets a printer on its
// first parallel port: the prefix's dosdevices/lpt1 points at a
// pseudo-terminal the test reads (a port that takes every byte), at one
// nobody reads (a printer that stopped), at one hung up, at a file, at nothing.
// The Windows program prints through WindowsPrinter one byte at a time.
#include <gtest/gtest.h>

#include <termios.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "support/pty_printer.hpp"
#include "wine_prefix.hpp"

namespace tallyvox::testing {
namespace {

constexpr std::chrono::seconds kRunBound{90};
// TALLYVOX_PRINTER unset (an empty value removes it), and no print server
// answers: a run that falls back to the default printer finds none.
const EnvironmentChanges kNoPrintServer = {{"CUPS_SERVER", "127.0.0.1:1"}, {"TALLYVOX_PRINTER", ""}};

std::string everyByteAndALine() {
    std::string bytes;
    for (int code = 0; code < 256; ++code) bytes.push_back(char(code));
    return bytes + "From: JOHN SMITH 08-15-90\r\n";
}

class PrinterLpt1Run : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefix_.ready()) << "the Wine prefix was not made (scripts/install-deps --windows)"; }

    // The probe's account of printing the bytes with the given bound for a byte.
    WinePrefix::Run print(const std::string& bytes, int takeBoundMs, const EnvironmentChanges& environment) {
        const std::string file = prefix_.folder().write("report.bin", bytes);
        return prefix_.run({TALLYVOX_PRINTER_PROBE, "TALLYVOX callers since 08-01-90", std::to_string(takeBoundMs), file},
                           environment, kRunBound);
    }

    WinePrefix prefix_;
};

// A port that takes every byte gets every byte as it was written, nothing
// added: no line end translated, no end-of-file byte, nothing at the close.
TEST_F(PrinterLpt1Run, APortThatTakesEveryByteGetsTheReportByteForByte) {
    PtyPrinter port;
    // A parallel port has no line discipline: the pseudo-terminal standing in
    // for it passes what it is given.
    termios raw{};
    ::tcgetattr(port.slave(), &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(port.slave(), TCSANOW, &raw);
    prefix_.mapDevice("lpt1", port.path());

    // Unset, the variable leaves LPT1 to be found; set, it names the port by
    // its device path or as DOS names it.
    const EnvironmentChanges runs[] = {
        kNoPrintServer, {{"TALLYVOX_PRINTER", "\\\\.\\LPT1"}}, {{"TALLYVOX_PRINTER", "LPT1:"}}};
    for (const EnvironmentChanges& run : runs) {
        SCOPED_TRACE("TALLYVOX_PRINTER=" + run.back().second);
        const std::string bytes = everyByteAndALine();
        const WinePrefix::Run printed = print(bytes, 5000, run);
        ASSERT_TRUE(printed.status) << "the program did not end";
        EXPECT_EQ(printed.output, "open Ok\nwrote " + std::to_string(bytes.size()) + "\nclose Ok\n");
        EXPECT_EQ(port.received(), bytes);
    }
}

struct FaultCase {
    const char* name;
    enum class Device { Stalled, HungUp, File, Missing } device;
    std::string_view outcome;  // the probe's account, as a regular expression
};

// A port that does not take a byte is not ready once the bound has passed,
// never a run that hangs; a port that is gone, a file and no port at all are
// no printer (or a fault of the port), never bytes written into a file.
TEST_F(PrinterLpt1Run, APortThatFailsIsAFaultWithinTheBoundAndAFileIsNeverWritten) {
    constexpr int kTakeBoundMs = 2000;
    const FaultCase cases[] = {
        {"a printer that stopped", FaultCase::Device::Stalled, R"(open Ok\nwrote [1-9][0-9]* NotReady after (\d+)\nclose Ok\n)"},
        // A pseudo-terminal hung up refuses to be opened at all.
        {"a port hung up", FaultCase::Device::HungUp,
         R"(open NoDevice\n|open Ok\nwrote 0 (WriteFault|NotReady|NoDevice|Other) after \d+\nclose Ok\n)"},
        {"a file where the port should be", FaultCase::Device::File, R"(open NoDevice\n)"},
        {"no port and no printer", FaultCase::Device::Missing, R"(open NoDevice\n)"},
    };
    for (const FaultCase& fault : cases) {
        SCOPED_TRACE(fault.name);
        PtyPrinter port;
        const std::string fileText = "an answer file, not a printer\n";
        const std::string file = prefix_.folder().write("ANSWERS.TXT", fileText);
        switch (fault.device) {
            case FaultCase::Device::Stalled: prefix_.mapDevice("lpt1", port.path()); break;
            case FaultCase::Device::HungUp:
                port.closeMaster();
                prefix_.mapDevice("lpt1", port.path());
                break;
            case FaultCase::Device::File: prefix_.mapDevice("lpt1", file); break;
            case FaultCase::Device::Missing: prefix_.mapDevice("lpt1", ""); break;
        }
        // More than any pseudo-terminal holds unread.
        const std::string bytes(200000, 'x');
        const WinePrefix::Run printed = print(bytes, kTakeBoundMs, kNoPrintServer);
        ASSERT_TRUE(printed.status) << "the program did not end: a port held the run";
        std::smatch match;
        EXPECT_TRUE(std::regex_match(printed.output, match, std::regex(std::string(fault.outcome)))) << printed.output;
        if (fault.device == FaultCase::Device::Stalled && match.size() > 1) {
            const int afterMs = std::stoi(match[1]);
            std::printf("a printer that stopped: the write given up after %d ms (bound %d ms)\n", afterMs, kTakeBoundMs);
            EXPECT_GE(afterMs, kTakeBoundMs) << "given up before the bound";
            EXPECT_LT(afterMs, kTakeBoundMs + 5000) << "held long past the bound";
        }
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), fileText) << "the file was written";
    }
}

}  // namespace
}  // namespace tallyvox::testing
