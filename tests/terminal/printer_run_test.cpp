// The real program printing to the device TALLYVOX_PRINTER names: a
// pseudo-terminal standing in for a serial printer receives the report byte
// for byte; a path that is no device ends the run with Device unavailable.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sim/sim_platform.hpp"
#include "pty_session.hpp"
#include "scan/run_program.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {
namespace {

const std::string kFixtures = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal";
constexpr std::string_view kPrintRun = "CALLERS.TXT\r08-01-90\rP\r";
constexpr std::string_view kBothRun = "CALLERS.TXT\r08-01-90\rB\r";

// The bytes the program prints on the simulated platform, fed these keys.
std::string simulatedPrint(std::string_view keys) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(kFixtures);
    platform::sim::SimPlatform sim;
    sim.keyboard_.type(keys);
    scan::runProgram(sim);
    std::filesystem::current_path(previous);
    return sim.printer_.printed;
}

class PrinterTerminal {
public:
    PrinterTerminal() {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        path_ = ::ttyname(slave_);
        ::tcgetattr(slave_, &modesBefore_);
    }
    ~PrinterTerminal() {
        ::close(master_);
        ::close(slave_);
    }
    const std::string& path() const { return path_; }
    std::string received() {
        std::string bytes;
        pollfd ready{master_, POLLIN, 0};
        while (::poll(&ready, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) break;
            bytes.append(buffer, std::size_t(got));
        }
        return bytes;
    }
    bool modesAsBefore() const {
        termios now{};
        ::tcgetattr(slave_, &now);
        return now.c_oflag == modesBefore_.c_oflag && now.c_lflag == modesBefore_.c_lflag;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    termios modesBefore_{};
};

PtyOptions printingTo(const std::string& printer) {
    PtyOptions options;
    options.directory = kFixtures;
    options.environment = {{"TALLYVOX_PRINTER", printer}};
    return options;
}

bool waitsForTheFileName(const PtySession& terminal) {
    return terminal.cursorVisible() && terminal.cursorRow() == 11 && terminal.cursorColumn() == 56;
}

bool showsAnywhere(const PtySession& terminal, std::string_view text) {
    for (int row = 1; row <= 25; ++row)
        if (terminal.rowText(row).find(text) != std::string::npos) return true;
    return false;
}

TEST(PrinterRun, APseudoTerminalNamedByTheVariableReceivesTheReportByteForByte) {
    for (const std::string_view keys : {kPrintRun, kBothRun}) {
        PrinterTerminal printer;
        PtySession terminal(printingTo(printer.path()));
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsForTheFileName(terminal); }));
        terminal.send(keys);
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status) << "the run did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        const std::string wanted = simulatedPrint(keys);
        ASSERT_TRUE(wanted.starts_with(std::string(32, ' ') + "* TALLYVOX * v 2.1\r\n")) << wanted;
        EXPECT_EQ(printer.received(), wanted) << "no line feed turned into CR LF, nothing added at the end";
        EXPECT_TRUE(printer.modesAsBefore()) << "the printer terminal's modes given back";
        EXPECT_TRUE(showsAnywhere(terminal, "Users have answered since 08-01-90"));
    }
}

TEST(PrinterRun, APathThatIsNoCharacterDeviceIsDeviceUnavailableAndLeftAsItWas) {
    TempDirectory directory;
    const std::string file = directory.write("REPORT.TXT", "kept\r\n");
    const std::string missing = (directory.path() / "NOPRINTER").string();
    for (const std::string& path : {file, missing, directory.path().string()}) {
        SCOPED_TRACE(path);
        PtySession terminal(printingTo(path));
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsForTheFileName(terminal); }));
        terminal.send(kPrintRun);
        ASSERT_TRUE(terminal.waitUntil([&] { return showsAnywhere(terminal, "Device unavailable"); }));
        EXPECT_FALSE(showsAnywhere(terminal, "Users have answered")) << "the run ended at the header";
        if (terminal.waitUntil([&] { return showsAnywhere(terminal, "Hit any key"); }, std::chrono::milliseconds(1000)))
            terminal.send("x");
        ASSERT_TRUE(terminal.waitExit());
    }
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\r\n");
    EXPECT_FALSE(std::filesystem::exists(missing)) << "never created";
}

}  // namespace
}  // namespace tallyvox::testing
