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

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "printing_run.hpp"
#include "pty_session.hpp"
#include "support/pty_printer.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {
namespace {

// The folder is set because the typed CALLERS.TXT is a relative name, looked up where the program
// runs. A test with an answer file of its own replaces directory afterwards.
PtyOptions printingTo(const std::string& printer) {
    PtyOptions options;
    options.directory = kPrintingFixtures;
    options.environment = {{"TALLYVOX_PRINTER", printer}};
    return options;
}

TEST(PrinterRun, APseudoTerminalNamedByTheVariableReceivesTheReportByteForByte) {
    // The two runs differ only in their last answer, P or B, and must print the same kind of
    // report. Printer and terminal are made anew in each pass, so received() holds the bytes of
    // one run alone.
    for (const std::string_view keys : {kPrintRun, kBothRun}) {
        PtyPrinter printer;
        PtySession terminal(printingTo(printer.path()));
        // Keys are sent only once the cursor is visible at row 11, column 56, so that they answer
        // the prompt instead of arriving during start-up.
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsForTheFileName(terminal); }));
        terminal.send(keys);
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status) << "the run did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        // The expected bytes come from the same program run in this process on the simulated
        // platform with the same keys, so only the way to the device differs.
        const std::string wanted = simulatedPrint(keys);
        // Two empty reports would compare equal, so the expected text must first prove to be a
        // report: its title stands after 32 spaces.
        ASSERT_TRUE(wanted.starts_with(std::string(32, ' ') + "* TALLYVOX * v 2.1\r\n")) << wanted;
        EXPECT_EQ(printer.received(), wanted) << "no line feed turned into CR LF, nothing added at the end";
        EXPECT_TRUE(printer.modesAsBefore()) << "the printer terminal's modes given back";
        EXPECT_TRUE(showsAnywhere(terminal, "Users have answered since 08-01-90"));
    }
}

TEST(PrinterRun, APrinterTerminalGetsItsModesBackWhenASignalEndsTheRun) {
    TempDirectory directory;
    std::string file;
    // Twelve records of two lines each; the last, "From: CALLER 12" and "09-01-90", is looked for
    // in the print at the end as the one line "CALLER 12 09-01-90".
    for (int number = 1; number <= 12; ++number) file += "From: CALLER " + std::to_string(number) + "\r\n09-01-90\r\n";
    directory.write("ANSWERS.TXT", file);
    PtyPrinter printer;
    PtyOptions options = printingTo(printer.path());
    options.directory = directory.path().string();
    PtySession terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsForTheFileName(terminal); }));
    terminal.send("ANSWERS.TXT\r08-01-90\rB\r");
    // This prompt holds the program in the middle of its run, so the signal meets it while the
    // printer's modes are still changed.
    ASSERT_TRUE(terminal.waitUntil([&] { return showsAnywhere(terminal, "Hit Enter to Continue"); }));
    EXPECT_FALSE(printer.modesAsBefore()) << "raw output while the run prints";
    terminal.signal(SIGTERM);
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    // The program must end by the signal itself; restoring the modes and then exiting with a code
    // would fail here.
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
    EXPECT_TRUE(printer.modesAsBefore());
    EXPECT_NE(printer.received().find("CALLER 12 09-01-90\r\n"), std::string::npos);
}

TEST(PrinterRun, APathThatIsNoCharacterDeviceIsDeviceUnavailableAndLeftAsItWas) {
    TempDirectory directory;
    const std::string file = directory.write("REPORT.TXT", "kept\r\n");
    const std::string missing = (directory.path() / "NOPRINTER").string();
    // Three ways of not being a device: a regular file, a name that does not exist and a folder.
    for (const std::string& path : {file, missing, directory.path().string()}) {
        SCOPED_TRACE(path);
        PtySession terminal(printingTo(path));
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsForTheFileName(terminal); }));
        terminal.send(kPrintRun);
        ASSERT_TRUE(terminal.waitUntil([&] { return showsAnywhere(terminal, "Device unavailable"); }));
        EXPECT_FALSE(showsAnywhere(terminal, "Users have answered")) << "the run ended at the header";
        ASSERT_TRUE(terminal.waitUntil([&] { return showsAnywhere(terminal, "Hit any key"); }));
        // The closing wait drops a key typed during its short pause: typed until one comes after it.
        std::optional<int> status;
        // Each try waits about 100 ms for the end, so 50 tries give the program some five seconds.
        // A wait that times out leaves the session usable, and the next key can follow.
        for (int tries = 0; tries < 50 && !status; ++tries) {
            terminal.send("x");
            status = terminal.waitExit(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    }
    // Read in binary after all three runs, so a truncated file, an appended report or a changed
    // line end would show.
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\r\n");
    EXPECT_FALSE(std::filesystem::exists(missing)) << "never created";
}

}  // namespace
}  // namespace tallyvox::testing
