// The real program printing through a private print server: the job holds
// the report a device printer would get, in its UTF-8 form with Unix line
// ends; a queue that cannot print, a job cancelled at the server, a
// destination that does not exist and a server that is not there or answers
// too slowly end the run with their messages; a signal cancels the open job.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "broken_library.hpp"
#include "printing_run.hpp"
#include "pty_session.hpp"
#include "run_time_sonames.hpp"
#include "platform/posix/printer/cups_job_cancel.hpp"
#include "support/dripping_server.hpp"
#include "support/private_cups_server.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {
namespace {

constexpr std::string_view kTitle = "TALLYVOX callers since 08-01-90";

// The C library's own code page 437 table, as the reference for the job's text.
std::string utf8FromCodePage437(const std::string& bytes) {
    const iconv_t converter = ::iconv_open("UTF-8", "CP437");
    std::string out(bytes.size() * 3, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    ::iconv(converter, &in, &inLeft, &to, &outLeft);
    ::iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

// The CUPS document of a report: its line ends (13 10) become 10, the
// rest is the report's text in UTF-8.
std::string cupsDocumentOf(std::string report) {
    for (std::size_t end = report.find("\r\n"); end != std::string::npos; end = report.find("\r\n", end)) {
        report.erase(end, 1);
    }
    return utf8FromCodePage437(report);
}

PtyOptions printingThrough(const PrivateCupsServer& server, const std::optional<std::string>& printer) {
    PtyOptions options;
    options.directory = kPrintingFixtures;
    options.environment = {{"CUPS_SERVER", server.address()}};
    if (printer) options.environment.emplace_back("TALLYVOX_PRINTER", *printer);
    return options;
}

// Runs the program to its end; true when it ended within the bounds.
bool runToTheEnd(PtySession& terminal, std::string_view keys) {
    if (!terminal.waitUntil([&] { return waitsForTheFileName(terminal); })) return false;
    terminal.send(keys);
    return terminal.waitExit().has_value();
}

// Presses a key now and then until the run has passed its closing key wait,
// whatever that wait says; the run's wait status, none when it did not end
// within the bound.
std::optional<int> statusAfterTheClosingWait(PtySession& terminal) {
    for (int press = 0; press < 25; ++press) {
        if (const auto status = terminal.waitExit(std::chrono::milliseconds(200))) return status;
        terminal.send("x");
    }
    return std::nullopt;
}

bool endsAfterTheClosingWait(PtySession& terminal) { return statusAfterTheClosingWait(terminal).has_value(); }

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// More entries than the list box holds, so that a Both run pauses with its
// job open.
constexpr std::string_view kPausingRun = "ANSWERS.TXT\r08-01-90\rB\r";

void writePausingAnswers(const TempDirectory& folder) {
    std::string file;
    for (int number = 1; number <= 12; ++number) file += "From: CALLER " + std::to_string(number) + "\r\n09-01-90\r\n";
    folder.write("ANSWERS.TXT", file);
}

// Starts a Both run and waits at its pause, the report sent and the job open;
// the job's id, 0 when the run did not get there.
int openJobAtThePause(PtySession& terminal, const PrivateCupsServer& server) {
    if (!terminal.waitUntil([&] { return waitsForTheFileName(terminal); })) return 0;
    terminal.send(kPausingRun);
    if (!terminal.waitUntil([&] { return showsAnywhere(terminal, "Hit Enter to Continue"); })) return 0;
    return server.newestJobId();
}

// Runs a Print run that fails; true when the message showed and the run ended.
bool failsWith(PtySession& terminal, std::string_view message) {
    if (!terminal.waitUntil([&] { return waitsForTheFileName(terminal); })) return false;
    terminal.send(kPrintRun);
    if (!terminal.waitUntil([&] { return showsAnywhere(terminal, message); })) return false;
    return endsAfterTheClosingWait(terminal);
}

class CupsRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << server.problem();
        ASSERT_TRUE(server.addCaptureQueue("report")) << server.problem();
    }
    PrivateCupsServer server;
};

TEST_F(CupsRun, PrintAndBothModesPutTheReportIntoOneJobByteForByte) {
    std::string expected;
    for (const std::string_view keys : {kPrintRun, kBothRun}) {
        SCOPED_TRACE(keys);
        PtySession terminal(printingThrough(server, "report"));
        ASSERT_TRUE(runToTheEnd(terminal, keys));
        EXPECT_TRUE(showsAnywhere(terminal, "Users have answered since 08-01-90"));
        const std::string printed = simulatedPrint(keys);
        ASSERT_TRUE(printed.starts_with(std::string(32, ' ') + "* TALLYVOX * v 2.1\r\n")) << printed;
        expected += cupsDocumentOf(printed);
        const auto ended = server.waitForJobEnd(server.newestJobId());
        ASSERT_TRUE(ended) << server.problem();
        EXPECT_EQ(ended->state, IPP_JSTATE_COMPLETED);
        EXPECT_EQ(ended->title, kTitle);
        EXPECT_EQ(server.captured("report"), expected) << "one job per run, the report exactly";
        EXPECT_EQ(server.captured("report").find('\r'), std::string::npos) << "lines end the Unix way";
    }
}

TEST_F(CupsRun, APrinterURIAndTheDefaultDestinationReachTheQueue) {
    struct stat device{};
    const bool hasDevice = ::stat("/dev/lp0", &device) == 0 || ::stat("/dev/usb/lp0", &device) == 0;
    ASSERT_TRUE(server.command("lpadmin -d report"));
    std::vector<std::optional<std::string>> printers{server.queueUri("report")};
    if (!hasDevice) printers.emplace_back(std::nullopt);  // unset: the server's default
    std::string expected;
    for (const auto& printer : printers) {
        SCOPED_TRACE(printer.value_or("(unset)"));
        PtySession terminal(printingThrough(server, printer));
        ASSERT_TRUE(runToTheEnd(terminal, kPrintRun));
        ASSERT_TRUE(server.waitForJobEnd(server.newestJobId()));
        expected += cupsDocumentOf(simulatedPrint(kPrintRun));
        EXPECT_EQ(server.captured("report"), expected);
    }
}

TEST_F(CupsRun, AQueueThatCannotPrintEndsTheRunWithItsMessage) {
    ASSERT_TRUE(server.addCaptureQueue("stopped") && server.command("cupsdisable stopped"));
    ASSERT_TRUE(server.addCaptureQueue("rejecting") && server.command("cupsreject rejecting"));
    ASSERT_TRUE(server.addReportingQueue("paperless", "media-empty-error"));
    ASSERT_TRUE(server.command("sh -c 'echo held | lp -d paperless'"));
    ASSERT_TRUE(server.waitForReason("paperless", "media-empty-error"));
    const struct {
        const char* printer;
        const char* message;
    } cases[] = {
        {"stopped", "Device timeout"},
        {"rejecting", "Device timeout"},
        {"paperless", "Out of paper"},
        {"nosuch", "Device unavailable"},
    };
    for (const auto& [printer, message] : cases) {
        SCOPED_TRACE(printer);
        PtySession terminal(printingThrough(server, printer));
        EXPECT_TRUE(failsWith(terminal, message));
    }
    EXPECT_EQ(server.jobCount(), 1) << "only the job the paperless printer holds";
}

// libcups is loaded when the run first prints to a print server. A machine
// where it cannot be loaded, or is not what its name promises, cannot use the
// server: the run ends as it does when the server is not there.
TEST_F(CupsRun, WithoutAUsableLibcupsThePrintServerIsDeviceUnavailable) {
    for (const BrokenLibraryCase& library : brokenLibraryCases()) {
        SCOPED_TRACE(library.name);
        const BrokenLibrary cups(tallyvox::platform::posix::kCupsSoname, library.fault);
        PtyOptions options = printingThrough(server, "report");
        for (const auto& variable : cups.environment()) options.environment.push_back(variable);
        const int jobsBefore = server.jobCount();
        PtySession terminal(options);
        if (library.fault == LibraryBreak::None) {
            ASSERT_TRUE(runToTheEnd(terminal, kPrintRun));
            EXPECT_TRUE(exitedWith(terminal.waitExit(), 0));
            EXPECT_EQ(server.jobCount(), jobsBefore + 1) << "the system's libcups printed the report";
            continue;
        }
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsForTheFileName(terminal); }));
        terminal.send(kPrintRun);
        EXPECT_TRUE(terminal.waitUntil([&] { return showsAnywhere(terminal, "Device unavailable"); }));
        EXPECT_TRUE(exitedWith(statusAfterTheClosingWait(terminal), 1));
        EXPECT_EQ(server.jobCount(), jobsBefore) << "no job reached the server";
    }
}

// The server takes the data of a job cancelled at the server while the run
// is open; the run looks at the job when it ends it. A held job prints later.
TEST_F(CupsRun, AJobCancelledAtTheServerFailsTheRunAndAHeldOnePrintsOnceReleased) {
    const struct {
        const char* name;
        ipp_op_t atThePause;
        std::optional<ipp_op_t> afterTheRun;
        int exitCode;
        const char* message;
        ipp_jstate_t endState;
    } cases[] = {
        {"cancelled", IPP_OP_CANCEL_JOB, std::nullopt, 1, "Device I/O error", IPP_JSTATE_CANCELED},
        {"held", IPP_OP_HOLD_JOB, IPP_OP_RELEASE_JOB, 0, "Game Over Man! Game Over!", IPP_JSTATE_COMPLETED},
    };
    TempDirectory answers;
    writePausingAnswers(answers);
    PtyOptions options = printingThrough(server, "report");
    options.directory = answers.path().string();
    for (const auto& [name, atThePause, afterTheRun, exitCode, message, endState] : cases) {
        SCOPED_TRACE(name);
        const std::string before = server.captured("report");
        PtySession terminal(options);
        const int job = openJobAtThePause(terminal, server);
        ASSERT_NE(job, 0);
        ASSERT_TRUE(server.operateOnJob(atThePause, job)) << server.problem();
        terminal.send("\r");
        EXPECT_TRUE(terminal.waitUntil([&] { return showsAnywhere(terminal, message); }));
        EXPECT_TRUE(exitedWith(statusAfterTheClosingWait(terminal), exitCode));
        if (afterTheRun) {
            EXPECT_EQ(server.job(job)->state, IPP_JSTATE_HELD) << "held until released";
            ASSERT_TRUE(server.operateOnJob(*afterTheRun, job)) << server.problem();
        }
        const auto ended = server.waitForJobEnd(job);
        ASSERT_TRUE(ended) << server.problem();
        EXPECT_EQ(ended->state, endState);
        const std::string printed = server.captured("report").substr(before.size());
        const std::string report = simulatedPrint(std::string(kPausingRun) + "\r", answers.path());
        EXPECT_EQ(printed, endState == IPP_JSTATE_COMPLETED ? cupsDocumentOf(report) : "");
    }
}

// A run that a signal ends leaves no job behind waiting for the rest of its document.
TEST_F(CupsRun, ASignalAtThePauseCancelsTheOpenJobBeforeTheRunDies) {
    TempDirectory answers;
    writePausingAnswers(answers);
    PtyOptions options = printingThrough(server, "report");
    options.directory = answers.path().string();
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        PtySession terminal(options);
        const int job = openJobAtThePause(terminal, server);
        ASSERT_NE(job, 0);
        ASSERT_EQ(server.job(job)->state, IPP_JSTATE_HELD) << "the job waits for the rest of its document";
        const auto start = std::chrono::steady_clock::now();
        terminal.signal(signal);
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal);
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  platform::posix::kSignalCancelBound + std::chrono::milliseconds(500));
        // The job's state as it stands when the run has died: cancelled already.
        const auto record = server.job(job);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->state, IPP_JSTATE_CANCELED);
        for (const auto& other : server.jobs()) EXPECT_GE(other.state, IPP_JSTATE_CANCELED) << "job " << other.id;
    }
    EXPECT_EQ(server.captured("report"), "") << "nothing of a cancelled job printed";
}

TEST(CupsRunWithoutServer, NoServerIsDeviceUnavailableWithinTheBound) {
    std::optional<PtySession> terminal;
    {
        PrivateCupsServer gone;  // its port, with nothing on it once it has stopped
        ASSERT_TRUE(gone.ready());
        PtyOptions options = printingThrough(gone, "report");
        gone.kill();
        terminal.emplace(options);
    }
    ASSERT_TRUE(terminal->waitUntil([&] { return waitsForTheFileName(*terminal); }));
    const auto start = std::chrono::steady_clock::now();
    terminal->send(kPrintRun);
    EXPECT_TRUE(terminal->waitUntil([&] { return showsAnywhere(*terminal, "Device unavailable"); },
                                    std::chrono::milliseconds(4000)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(endsAfterTheClosingWait(*terminal));
}

// The bound is for the whole answer: a server that sends one byte of it at a
// time is given up as one that sends nothing is.
TEST(CupsRunWithoutServer, AServerThatAnswersAByteAtATimeIsDeviceUnavailableWithinTheBound) {
    for (const std::chrono::milliseconds interval : {std::chrono::milliseconds(500), std::chrono::milliseconds(20)}) {
        SCOPED_TRACE(interval.count());
        DrippingServer slow(interval);
        ASSERT_TRUE(slow.ready());
        PtyOptions options;
        options.directory = kPrintingFixtures;
        options.environment = {{"CUPS_SERVER", slow.address()}, {"TALLYVOX_PRINTER", "report"}};
        PtySession terminal(options);
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsForTheFileName(terminal); }));
        const auto start = std::chrono::steady_clock::now();
        terminal.send(kPrintRun);
        EXPECT_TRUE(terminal.waitUntil([&] { return showsAnywhere(terminal, "Device unavailable"); },
                                       std::chrono::milliseconds(6000)));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
        EXPECT_GE(slow.connections(), 1) << "the server was reached";
        EXPECT_TRUE(exitedWith(statusAfterTheClosingWait(terminal), 1));
    }
}

}  // namespace
}  // namespace tallyvox::testing
