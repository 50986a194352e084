// tallyvox.exe printing its report for scripts (--print) under Wine, against
// the Linux build printing the same report: LPT1 mapped to a pseudo-terminal
// gets the same bytes, a Windows printer gets one job of the same lines, and
// a printer that is not there fails both the same way.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "platform/code_page_437.hpp"
#include "printed_pages.hpp"
#include "support/private_cups_server.hpp"
#include "support/pty_printer.hpp"
#include "wine_prefix.hpp"

namespace tallyvox::testing {
namespace {

constexpr std::chrono::seconds kRunBound{90};
const std::string kFixtures = std::string(TALLYVOX_SOURCE_DIR) + "/tests/fixtures/terminal";
const std::vector<std::string> kReportArguments = {"--since=08-01-90", "--print", "CALLERS.TXT"};

struct ReportRun {
    std::optional<int> status;
    std::string output, errors;
};

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The Linux build's report, printed as the environment says.
ReportRun linuxReport(const TempDirectory& folder, const EnvironmentChanges& environment) {
    ChildOptions options;
    options.command = {TALLYVOX_BINARY};
    options.command.insert(options.command.end(), kReportArguments.begin(), kReportArguments.end());
    options.environment = environment;
    options.directory = kFixtures;
    options.outputPath = (folder.path() / "linux.out").string();
    options.errorsPath = (folder.path() / "linux.err").string();
    ReportRun run;
    {
        ChildProcess program(options);
        run.status = program.waitExit(kRunBound);
    }
    run.output = contentsOf(options.outputPath);
    run.errors = contentsOf(options.errorsPath);
    return run;
}

// tallyvox.exe's report under Wine, printed as the environment says.
ReportRun windowsReport(const WinePrefix& prefix, const EnvironmentChanges& environment) {
    ChildOptions options;
    options.command = {TALLYVOX_WINE, TALLYVOX_WINDOWS_BINARY};
    options.command.insert(options.command.end(), kReportArguments.begin(), kReportArguments.end());
    options.environment = prefix.environment();
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.directory = kFixtures;
    options.outputPath = (prefix.folder().path() / "windows.out").string();
    options.errorsPath = (prefix.folder().path() / "windows.err").string();
    ReportRun run;
    {
        ChildProcess program(options);
        run.status = program.waitExit(kRunBound);
    }
    run.output = contentsOf(options.outputPath);
    run.errors = contentsOf(options.errorsPath);
    return run;
}

void makeRaw(const PtyPrinter& port) {
    termios raw{};
    ::tcgetattr(port.slave(), &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(port.slave(), TCSANOW, &raw);
}

// The printed lines as a page shows them: code page 437 as its characters,
// the blank lines left out.
std::vector<std::string> shownLinesOf(const std::string& printed) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < printed.size()) {
        std::size_t end = printed.find("\r\n", start);
        if (end == std::string::npos) end = printed.size();
        std::string line;
        for (std::size_t i = start; i < end; ++i) line += platform::glyphUtf8(static_cast<std::uint8_t>(printed[i]));
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

class PrinterReportRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefix_.ready()) << "the Wine prefix was not made (scripts/install-deps --windows)"; }
    WinePrefix prefix_;
    TempDirectory folder_;
};

TEST_F(PrinterReportRun, Lpt1GetsTheBytesTheLinuxBuildPrints) {
    PtyPrinter linuxPort;
    makeRaw(linuxPort);
    const ReportRun onLinux = linuxReport(folder_, {{"TALLYVOX_PRINTER", linuxPort.path()}});
    ASSERT_TRUE(onLinux.status);
    ASSERT_EQ(describeStatus(*onLinux.status), "exit 0") << onLinux.errors;
    const std::string printedOnLinux = linuxPort.received();
    ASSERT_FALSE(printedOnLinux.empty());

    PtyPrinter windowsPort;
    makeRaw(windowsPort);
    prefix_.mapDevice("lpt1", windowsPort.path());
    // TALLYVOX_PRINTER unset: LPT1.
    const ReportRun onWindows = windowsReport(prefix_, {{"TALLYVOX_PRINTER", ""}, {"CUPS_SERVER", "127.0.0.1:1"}});
    ASSERT_TRUE(onWindows.status) << "tallyvox.exe did not end";
    EXPECT_EQ(describeStatus(*onWindows.status), "exit 0") << onWindows.errors;
    EXPECT_EQ(windowsPort.received(), printedOnLinux);
    EXPECT_EQ(onWindows.output, onLinux.output);
    EXPECT_EQ(onWindows.errors, "");
}

TEST_F(PrinterReportRun, AWindowsPrinterGetsOneJobOfTheLinesTheLinuxBuildPrints) {
    PtyPrinter linuxPort;
    makeRaw(linuxPort);
    const ReportRun onLinux = linuxReport(folder_, {{"TALLYVOX_PRINTER", linuxPort.path()}});
    ASSERT_TRUE(onLinux.status);
    const std::vector<std::string> lines = shownLinesOf(linuxPort.received());
    ASSERT_FALSE(lines.empty());

    PrivateCupsServer server;
    ASSERT_TRUE(server.ready()) << server.problem();
    ASSERT_TRUE(server.addCaptureQueue("report")) << server.problem();
    prefix_.stopServer();  // Wine reads the print server's queues when its server starts
    const ReportRun onWindows =
        windowsReport(prefix_, {{"TALLYVOX_PRINTER", "report"}, {"CUPS_SERVER", server.address()}});
    ASSERT_TRUE(onWindows.status) << "tallyvox.exe did not end";
    EXPECT_EQ(describeStatus(*onWindows.status), "exit 0") << onWindows.errors;
    ASSERT_EQ(server.jobCount(), 1) << "one job per run";
    const auto job = server.waitForJobEnd(server.newestJobId());
    ASSERT_TRUE(job) << "the job did not end";
    EXPECT_EQ(job->state, IPP_JSTATE_COMPLETED);
    EXPECT_EQ(job->title, "TALLYVOX callers since 08-01-90");
    EXPECT_EQ(textOfPages(prefix_.folder(), server.capturePath("report")), lines);
}

// No such printer on either system: the same failure on the standard error,
// the printer named as each system names it.
TEST_F(PrinterReportRun, APrinterThatIsNotThereFailsAsOnLinux) {
    struct Case {
        std::string printer, onLinux, onWindows;
    };
    const Case cases[] = {
        {"NoSuchPrinter", "tallyvox: printer \"NoSuchPrinter\" (CUPS): Device unavailable\n",
         "tallyvox: printer \"NoSuchPrinter\" (Windows): Device unavailable\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("TALLYVOX_PRINTER=" + c.printer);
        const EnvironmentChanges missing = {{"TALLYVOX_PRINTER", c.printer}, {"CUPS_SERVER", "127.0.0.1:1"}};
        const ReportRun onLinux = linuxReport(folder_, missing);
        const ReportRun onWindows = windowsReport(prefix_, missing);
        ASSERT_TRUE(onLinux.status);
        ASSERT_TRUE(onWindows.status) << "tallyvox.exe did not end";
        EXPECT_EQ(describeStatus(*onLinux.status), "exit 1") << onLinux.errors;
        EXPECT_EQ(describeStatus(*onWindows.status), describeStatus(*onLinux.status));
        EXPECT_EQ(onLinux.errors, c.onLinux);
        EXPECT_EQ(onWindows.errors, c.onWindows);
        EXPECT_EQ(onWindows.output, onLinux.output);
    }
}

// A print server that takes connections and never answers holds no run that
// does not print: the spooler is loaded only when a run prints to it (Wine's
// reads its print server's printers while it loads).
TEST_F(PrinterReportRun, APrintServerThatNeverAnswersHoldsNoStart) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(::listen(listener, 16), 0);  // connections are taken by the system and never answered
    const std::string deaf = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const WinePrefix::Run run = prefix_.run({TALLYVOX_WINDOWS_BINARY, "--version"}, {{"CUPS_SERVER", deaf}}, kRunBound);
    ::close(listener);
    ASSERT_TRUE(run.status) << "tallyvox.exe --version did not end within " << kRunBound.count() << " s";
    EXPECT_EQ(describeStatus(*run.status), "exit 0");
    EXPECT_NE(run.output.find("tallyvox 2."), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tallyvox::testing
