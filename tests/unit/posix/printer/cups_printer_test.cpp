// The printer behind a real print server: a private cupsd per test, its
// queues' jobs captured byte for byte.
#include "platform/posix/printer/cups_printer.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <string_view>

#include "support/dripping_server.hpp"
#include "support/private_cups_server.hpp"

namespace tallyvox::platform::posix {
namespace {

using testing::PrivateCupsServer;
using testing::UsingCupsServer;

// Plain ASCII, which is the same in code page 437 and in UTF-8, so the title the server reports
// can be compared with it unchanged.
constexpr std::string_view kTitle = "TALLYVOX callers since 08-01-90";

// Stops at the first status that is not Ok and returns it, so no byte is offered after a fault.
// Empty input returns Ok without touching the printer.
PrinterStatus writeAll(CupsPrinter& printer, std::string_view bytes) {
    for (const char byte : bytes) {
        // Where char is signed, a byte such as 0xb0 is held as -80; the cast makes it 176 again,
        // the code page value the printer expects.
        const PrinterStatus status = printer.writeByte(static_cast<std::uint8_t>(byte));
        if (status != PrinterStatus::Ok) return status;
    }
    return PrinterStatus::Ok;
}

// The printer's whole life on one destination; the job's id, 0 when none was made.
int printOnce(const std::string& destination, std::string_view bytes) {
    CupsPrinter printer(destination);
    if (printer.open(kTitle) != PrinterStatus::Ok) return 0;
    // A failed write does not return here: the result is kept so that the close below still runs.
    const bool sent = writeAll(printer, bytes) == PrinterStatus::Ok;
    // Read while the job is still open, so the helper does not depend on the id outlasting the
    // close.
    const int job = printer.jobId();
    const bool finished = printer.close() == PrinterStatus::Ok;
    return sent && finished ? job : 0;
}

// Ignores SIGPIPE for a test, as the program does for its whole run.
class IgnoringBrokenPipes {
public:
    // With the default action, a write to a connection the server has dropped would end the whole
    // test program; ignored, the write fails with an error that the printer can report. The old
    // action is stored for the destructor.
    IgnoringBrokenPipes() { ::sigaction(SIGPIPE, &ignore(), &previous_); }
    ~IgnoringBrokenPipes() { ::sigaction(SIGPIPE, &previous_, nullptr); }

private:
    // The word struct is needed because the function sigaction hides the type of the same name.
    static const struct sigaction& ignore() {
        static struct sigaction action = [] {
            struct sigaction a{};
            a.sa_handler = SIG_IGN;
            return a;
        }();
        return action;
    }
    struct sigaction previous_{};
};

class CupsPrinterTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test's body, so the tests can count on a
    // running server with a queue named report.
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << server.problem();
        ASSERT_TRUE(server.addCaptureQueue("report")) << server.problem();
    }

    // Declared before pointedAtIt, which is built from it and is destroyed first. GoogleTest makes
    // a new fixture for each test, so job counts and captures start empty.
    PrivateCupsServer server;
    UsingCupsServer pointedAtIt{server};
};

TEST_F(CupsPrinterTest, StreamsTheReportAsOneUtf8TextJobThatCloseFinishes) {
    // Controls that stay controls, code page 437 glyphs for the rest, line
    // ends the Unix way, a carriage return of its own kept, and a last line
    // with no line end: close sends what is still waiting.
    const std::string report = "\tFrom: JOHN \x01 SMITH\r\n\x7f\xb0\xe1\x9b\x08_\x0c\r\nOVER\r___\r\r\nPARTIAL\r";
    const std::string expected =
        "\tFrom: JOHN \u263A SMITH\n\u2302\u2591\u00DF\u00A2\b_\f\nOVER\r___\r\nPARTIAL\r";

    const int job = printOnce("report", report);
    ASSERT_NE(job, 0);
    // The server works on the job after the close has returned, so the capture and the final state
    // are read once the job has ended.
    const auto ended = server.waitForJobEnd(job);
    ASSERT_TRUE(ended) << server.problem();
    EXPECT_EQ(ended->state, IPP_JSTATE_COMPLETED);
    EXPECT_EQ(ended->title, kTitle);
    EXPECT_EQ(server.captured("report"), expected);
    // Neither the line ends nor the form feed may split the report into further jobs.
    EXPECT_EQ(server.jobCount(), 1);
}

TEST_F(CupsPrinterTest, NamesTheJobInUtf8CutToTheLengthTheServerTakes) {
    // A scan-from text of 255 characters, each two bytes in UTF-8.
    const std::string title = "TALLYVOX callers since " + std::string(255, '\x82');
    CupsPrinter printer("report");
    ASSERT_EQ(printer.open(title), PrinterStatus::Ok);
    ASSERT_EQ(writeAll(printer, "x\r\n"), PrinterStatus::Ok);
    const int job = printer.jobId();
    printer.close();
    const auto ended = server.waitForJobEnd(job);
    ASSERT_TRUE(ended);
    // Adds whole characters while they fit: 23 bytes and 116 times 2 make exactly 255, so the
    // expected title ends on a full character.
    std::string expected = "TALLYVOX callers since ";
    while (expected.size() + 2 <= 255) expected += "\u00E9";
    EXPECT_EQ(ended->title, expected);
}

TEST_F(CupsPrinterTest, ReachesTheQueueByNameByUriAndAsTheDefaultDestination) {
    // Gives the empty destination in the list below something to resolve to.
    ASSERT_TRUE(server.command("lpadmin -d report"));
    std::string expected;
    for (const std::string& destination : {std::string("report"), server.queueUri("report"), std::string()}) {
        SCOPED_TRACE("destination \"" + destination + "\"");
        const std::string line = "via " + destination;
        const int job = printOnce(destination, line + "\r\n");
        ASSERT_NE(job, 0);
        ASSERT_TRUE(server.waitForJobEnd(job));
        // The capture grows across the jobs on this one queue, so each pass expects the earlier
        // lines too. Waiting for each job's end keeps them in order.
        expected += line + "\n";
        EXPECT_EQ(server.captured("report"), expected);
    }
}

TEST_F(CupsPrinterTest, FindsNoDeviceWhereTheServerHasNoSuchDestination) {
    // The empty name fails here because SetUp adds the report queue without making it the default.
    for (const std::string& destination : {std::string("nosuch"), server.queueUri("nosuch"), std::string()}) {
        SCOPED_TRACE("destination \"" + destination + "\"");
        CupsPrinter printer(destination);
        EXPECT_EQ(printer.open(kTitle), PrinterStatus::NoDevice) << "no default destination is set";
    }
}

TEST_F(CupsPrinterTest, TheFirstByteMeetsTheQueuesStateAndMakesNoJobWhenItCannotPrint) {
    // The two commands set separate states: cupsdisable stops the printing but lets the queue
    // accept jobs, while cupsreject refuses new jobs without stopping the printer.
    ASSERT_TRUE(server.addCaptureQueue("stopped") && server.command("cupsdisable stopped"));
    ASSERT_TRUE(server.addCaptureQueue("rejecting") && server.command("cupsreject rejecting"));
    const struct {
        const char* queue;
        PrinterStatus status;
    } cases[] = {
        {"stopped", PrinterStatus::NotReady},
        {"rejecting", PrinterStatus::NotReady},
    };
    for (const auto& [queue, status] : cases) {
        SCOPED_TRACE(queue);
        CupsPrinter printer(queue);
        ASSERT_EQ(printer.open(kTitle), PrinterStatus::Ok) << "the queue exists";
        EXPECT_EQ(printer.writeByte('A'), status);
        printer.close();
    }
    // Counted after both printers are closed, so a job made by the open, the byte or the close
    // would show.
    EXPECT_EQ(server.jobCount(), 0);
}

TEST_F(CupsPrinterTest, ThePrintersStateReasonsStopTheFirstByte) {
    const struct {
        const char* queue;
        const char* reason;
        PrinterStatus status;
    } cases[] = {
        {"paperless", "media-empty-error", PrinterStatus::OutOfPaper},
        {"unfed", "media-needed-warning", PrinterStatus::OutOfPaper},
        {"offline", "offline-report", PrinterStatus::NotReady},
    };
    for (const auto& [queue, reason, status] : cases) {
        SCOPED_TRACE(queue);
        // A job the printer holds while it reports the reason.
        ASSERT_TRUE(server.addReportingQueue(queue, reason));
        // The quotes pass the whole pipeline to one shell, so the queue names in the table must
        // hold no quotes or spaces.
        ASSERT_TRUE(server.command(std::string("sh -c 'echo held | lp -d ") + queue + "'"));
        // The reason appears only once the held job is being worked on. Without this wait the
        // first byte could meet a queue that still looks ready.
        ASSERT_TRUE(server.waitForReason(queue, reason)) << server.problem();
        CupsPrinter printer(queue);
        ASSERT_EQ(printer.open(kTitle), PrinterStatus::Ok);
        EXPECT_EQ(printer.writeByte('A'), status);
    }
}

TEST_F(CupsPrinterTest, ALostServerEndsTheStreamAsOther) {
    const IgnoringBrokenPipes ignoringBrokenPipes;
    CupsPrinter printer("report");
    ASSERT_EQ(printer.open(kTitle), PrinterStatus::Ok);
    ASSERT_EQ(writeAll(printer, "first line\r\n"), PrinterStatus::Ok);
    server.kill();
    PrinterStatus status = PrinterStatus::Ok;
    // A send just after the server's death can still succeed into the socket's buffer, so the
    // fault may show some lines later. The limit of 100 lines ends the loop if it never does.
    for (int line = 0; line < 100 && status == PrinterStatus::Ok; ++line) status = writeAll(printer, "more\r\n");
    EXPECT_EQ(status, PrinterStatus::Other);
    printer.close();
}

// Every line was taken, but the job's end was not: nothing prints, and the
// close says so rather than letting the run end as if it had.
TEST_F(CupsPrinterTest, AServerGoneOrHungAtTheJobsEndFailsTheClose) {
    const IgnoringBrokenPipes ignoringBrokenPipes;
    {
        CupsPrinter printer("report");
        ASSERT_EQ(printer.open(kTitle), PrinterStatus::Ok);
        ASSERT_EQ(writeAll(printer, "first line\r\nsecond line\r\n"), PrinterStatus::Ok);
        // The paused server keeps its connection open but does not answer, so the close has to run
        // into its time limit. The killed server below drops the connection instead, and the
        // status differs: NotReady here, Other there.
        server.pause();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(printer.close(), PrinterStatus::NotReady) << "a server that gives no answer";
        // The document's end and then the cancel of the unconfirmed job, each within its bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, CupsPrinter::kAnswerBound * 3 + std::chrono::seconds(1));
        // The second block needs a working server, and this printer's destructor also runs after
        // the resume.
        server.resume();
    }
    {
        CupsPrinter printer("report");
        ASSERT_EQ(printer.open(kTitle), PrinterStatus::Ok);
        ASSERT_EQ(writeAll(printer, "first line\r\nsecond line\r\n"), PrinterStatus::Ok);
        server.kill();
        EXPECT_EQ(printer.close(), PrinterStatus::Other) << "a server that went away";
    }
}

TEST(CupsPrinterRefusal, DataTheServerRefusesEndsTheStreamAsOther) {
    // Built in the test rather than taken from the fixture, whose server gets no extra setting.
    // Each line below is sent as 79 bytes, its carriage return dropped, so 52 lines, 4108 bytes,
    // pass the limit.
    PrivateCupsServer server("MaxRequestSize 4096");
    ASSERT_TRUE(server.ready()) << server.problem();
    ASSERT_TRUE(server.addCaptureQueue("report"));
    const UsingCupsServer pointedAtIt(server);
    const IgnoringBrokenPipes ignoringBrokenPipes;
    CupsPrinter printer("report");
    ASSERT_EQ(printer.open(kTitle), PrinterStatus::Ok);
    PrinterStatus status = PrinterStatus::Ok;
    // The server's answer comes once it has read past the limit, and is seen
    // at a line's end after that.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline turns a refusal that never comes into a failed check instead of an endless
    // loop.
    while (status == PrinterStatus::Ok && std::chrono::steady_clock::now() < deadline) {
        status = writeAll(printer, std::string(78, 'x') + "\r\n");
    }
    EXPECT_EQ(status, PrinterStatus::Other);
    const int job = printer.jobId();
    printer.close();
    const auto ended = server.waitForJobEnd(job);
    ASSERT_TRUE(ended) << "the job with its document cut off is still held on the server";
    EXPECT_EQ(ended->state, IPP_JSTATE_CANCELED);
}

TEST_F(CupsPrinterTest, AServerThatStopsTakingDataIsNotReadyOnceTheStallBoundPasses) {
    // Passed to the constructor in place of its default, to keep the wait short.
    constexpr std::chrono::milliseconds kStall{500};
    CupsPrinter printer("report", kStall);
    ASSERT_EQ(printer.open(kTitle), PrinterStatus::Ok);
    ASSERT_EQ(writeAll(printer, "first line\r\n"), PrinterStatus::Ok);
    server.pause();
    // The socket buffers on the way take some megabytes before a send waits.
    const std::string line = std::string(78, 'x') + "\r\n";
    PrinterStatus status = PrinterStatus::Ok;
    // Must cover both the time to fill the buffers and the stall bound of 500 ms after that.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (status == PrinterStatus::Ok && std::chrono::steady_clock::now() < deadline) status = writeAll(printer, line);
    EXPECT_EQ(status, PrinterStatus::NotReady);
    // Resumed before the close, so that the server can answer the cancel that the last check looks
    // for.
    server.resume();
    const int job = printer.jobId();
    printer.close();
    const auto ended = server.waitForJobEnd(job);
    ASSERT_TRUE(ended) << "the job with its document cut off is still held on the server";
    EXPECT_EQ(ended->state, IPP_JSTATE_CANCELED);
}

TEST(CupsPrinterBound, NoServerOrAHungOneIsNoDeviceWithinTheBound) {
    const auto withinBound = CupsPrinter::kAnswerBound * 2 + std::chrono::seconds(1);
    {
        // A port that nothing listens on: the server of a stopped cupsd.
        std::string address;
        {
            PrivateCupsServer gone;
            // The address is copied out before the inner scope ends and the server is destroyed.
            address = gone.address();
        }
        const UsingCupsServer pointedAtNothing(address);
        const auto start = std::chrono::steady_clock::now();
        CupsPrinter printer("report");
        EXPECT_EQ(printer.open(kTitle), PrinterStatus::NoDevice);
        EXPECT_LT(std::chrono::steady_clock::now() - start, withinBound);
    }
    {
        PrivateCupsServer server;
        ASSERT_TRUE(server.ready()) << server.problem();
        ASSERT_TRUE(server.addCaptureQueue("report"));
        const UsingCupsServer pointedAtIt(server);
        // Paused only after the queue exists, so NoDevice here comes from the missing answer and
        // not from a missing queue.
        server.pause();
        const auto start = std::chrono::steady_clock::now();
        CupsPrinter printer("report");
        EXPECT_EQ(printer.open(kTitle), PrinterStatus::NoDevice);
        EXPECT_LT(std::chrono::steady_clock::now() - start, withinBound);
        server.resume();
    }
}

// The bound is for the whole answer, however fast its bytes drip.
TEST(CupsPrinterBound, AServerThatAnswersAByteAtATimeIsNoDeviceWithinTheBound) {
    // Both intervals are needed: a time limit that starts again with each byte might never run out
    // at either pace, while one for the whole answer ends both at about the same time.
    for (const std::chrono::milliseconds interval : {std::chrono::milliseconds(500), std::chrono::milliseconds(10)}) {
        SCOPED_TRACE(interval.count());
        testing::DrippingServer slow(interval);
        ASSERT_TRUE(slow.ready());
        const UsingCupsServer pointedAtIt(slow.address());
        const auto start = std::chrono::steady_clock::now();
        CupsPrinter printer("report");
        EXPECT_EQ(printer.open(kTitle), PrinterStatus::NoDevice);
        const auto took = std::chrono::steady_clock::now() - start;
        // The lower limit shows that the open did not give up early for another reason, such as a
        // refused connection; the 100 ms allow for timer differences.
        EXPECT_GE(took, CupsPrinter::kAnswerBound - std::chrono::milliseconds(100)) << "the server was waited for";
        EXPECT_LT(took, CupsPrinter::kAnswerBound + std::chrono::milliseconds(500));
    }
}

}  // namespace
}  // namespace tallyvox::platform::posix
