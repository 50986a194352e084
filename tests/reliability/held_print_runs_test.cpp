// Held runs that print through a print server of the test's own, behind a
// proxy of the test's own that stalls, cuts, drops or drips the document's
// connection: a job prints only when the server confirms it, and every end
// that leaves it unconfirmed cancels it; and every printer failure names its
// printer on standard error.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "held_run.hpp"
#include "support/faulty_proxy.hpp"
#include "support/private_cups_server.hpp"

namespace tallyvox::testing {
namespace {

// A report printed through a private print server, behind a proxy of the
// test's own that fails the document's connection once it has carried
// `afterBytes`; the queries and a cancel, on connections of their own, pass.
struct ProxiedPrintServer {
    ProxiedPrintServer(FaultyProxy::Fault fault, std::size_t afterBytes) {
        if (!server.ready() || !server.addCaptureQueue("report")) throw std::runtime_error(server.problem());
        proxy.emplace(server.port(), fault, afterBytes);
        if (!proxy->ready()) throw std::runtime_error("the proxy has no port");
    }
    PrivateCupsServer server;
    std::optional<FaultyProxy> proxy;
};

// BIG.TXT: 12,000 entries since 08-01-90, about 400 KB of printed report;
// LONG.TXT: 120,000, ten times that.
void printThroughProxy(ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep,
                       FaultyProxy::Fault fault, std::size_t afterBytes, const std::string& file = "BIG.TXT") {
    std::ofstream answers(folder.file(file), std::ios::binary);
    for (unsigned i = 0, entries = file == "BIG.TXT" ? 12000 : 120000; i < entries; ++i)
        answers << entry32(i, "08-15-90");
    answers.close();
    auto printing = std::make_shared<ProxiedPrintServer>(fault, afterBytes);
    options.arguments = {"--since=08-01-90", "--print", file};
    options.environment.emplace_back("CUPS_SERVER", printing->proxy->address());
    options.environment.emplace_back("TALLYVOX_PRINTER", "report");
    keep = printing;
}

// No job stays on the server waiting for its document or for a printer.
void noJobLeft(const ProgramResult&, const std::shared_ptr<void>& keep) {
    const auto& printing = *std::static_pointer_cast<ProxiedPrintServer>(keep);
    EXPECT_GE(printing.proxy->faulted(), 1) << "the document's connection met its fault";
    const auto jobs = printing.server.jobs();
    EXPECT_FALSE(jobs.empty()) << "the job was made";
    for (const auto& job : jobs) EXPECT_GE(job.state, IPP_JSTATE_CANCELED) << "job " << job.id << " left on the server";
}

// Once the proxy has failed the document's connection, waits `after` and sends the signal.
TerminalScript signalOnceFaulted(const std::shared_ptr<void>& keep, int signal, milliseconds after) {
    auto faultedAt = std::make_shared<std::optional<milliseconds>>();
    auto sent = std::make_shared<bool>(false);
    return [=](const RunningProgram& running) -> std::string {
        const auto& printing = *std::static_pointer_cast<ProxiedPrintServer>(keep);
        if (!*faultedAt && printing.proxy->faulted() > 0) *faultedAt = running.elapsed;
        if (!*sent && *faultedAt && running.elapsed >= **faultedAt + after) {
            *sent = true;
            ::kill(running.pid, signal);
        }
        return "";
    };
}

constexpr std::size_t kFaultAfterBytes = 100000;

std::vector<Row> printServerFaultRows() {
    using Fault = FaultyProxy::Fault;
    std::vector<Row> rows{
        Row{.fault = "the document's end never reaches the server (cut towards it after 100 KB)",
            .setUp = [](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
                printThroughProxy(options, folder, keep, Fault::CutTowardsServer, kFaultAfterBytes);
            },
            .bound = milliseconds(15000),
            .ending = Ending{0, kExitAfterFailure},
            .says = "tallyvox: printer",
            .check = noJobLeft},
        Row{.fault = "the whole document taken and answered, the job's state then never answered",
            .setUp = [](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
                printThroughProxy(options, folder, keep, Fault::DeafAfterAnswer, kFaultAfterBytes);
            },
            .bound = milliseconds(15000),
            .ending = Ending{0, kExitAfterFailure},
            .says = "Device timeout",
            .check = noJobLeft},
        Row{.fault = "the document's connection dropped after 100 KB",
            .setUp = [](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
                printThroughProxy(options, folder, keep, Fault::Drop, kFaultAfterBytes);
            },
            .bound = milliseconds(15000),
            .ending = Ending{0, kExitAfterFailure},
            .says = "tallyvox: printer",
            .check = noJobLeft},
        Row{.fault = "the document's connection stalls after 100 KB: a device timeout, and the job cancelled",
            .setUp = [](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
                printThroughProxy(options, folder, keep, Fault::Stall, kFaultAfterBytes);
            },
            .bound = milliseconds(30000 + 15000),
            .ending = Ending{0, kExitAfterFailure},
            .says = "Device timeout",
            .check = noJobLeft},
    };
    rows.push_back(Row{
        .fault = "SIGTERM while the form's document connection stalls",
        .setUp = [](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
            printThroughProxy(options, folder, keep, Fault::Stall, kFaultAfterBytes);
            options.arguments.clear();
            options.inputBytes = "BIG.TXT\r08-01-90\rP\r";
        },
        .script = [](const std::shared_ptr<void>& keep) { return signalOnceFaulted(keep, SIGTERM, milliseconds(500)); },
        .bound = milliseconds(15000),
        .ending = Ending{SIGTERM, 0},
        .check = noJobLeft});
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        rows.push_back(Row{
            .fault = std::string(strsignal(signal)) + " while the document's connection stalls",
            .setUp = [](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
                printThroughProxy(options, folder, keep, Fault::Stall, kFaultAfterBytes);
            },
            .script = [signal](const std::shared_ptr<void>& keep) {
                return signalOnceFaulted(keep, signal, milliseconds(500));
            },
            .bound = milliseconds(15000),
            .ending = Ending{signal, 0},
            .check = noJobLeft});
    }
    return rows;
}

// A report printed with every thread it would start refused by the system
// (the file read ahead, the print server's deadline and job watch): it
// prints all the same, on its one thread, and the job completes.
Row printingWithoutThreadsRow() {
    return Row{.fault = "a report printed with every thread refused (clone3 EPERM)",
               .setUp = [](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
                   // A proxy that never meets its fault: it only passes the connections on.
                   printThroughProxy(options, folder, keep, FaultyProxy::Fault::Stall, std::size_t(1) << 40);
                   options.wrapper = {"strace", "-f", "-o", "/dev/null", "-e", "trace=clone3,clone", "-e",
                                      "inject=clone3:error=EPERM"};
                   withoutLeakCheckUnderTrace(options);
               },
               .bound = milliseconds(15000),
               .ending = Ending{0, kExitNormal},
               .check = [](const ProgramResult& run, const std::shared_ptr<void>& keep) {
                   EXPECT_EQ(run.errors, "");
                   const auto& printing = *std::static_pointer_cast<ProxiedPrintServer>(keep);
                   const int job = printing.server.newestJobId();
                   ASSERT_NE(job, 0);
                   const auto ended = printing.server.waitForJobEnd(job);
                   ASSERT_TRUE(ended);
                   EXPECT_EQ(ended->state, IPP_JSTATE_COMPLETED);
               }};
}

// A job cancelled by the server's operator while a long document streams
// slowly ends the run within seconds, not at the document's end.
Row cancelledWhileStreamingRow() {
    return Row{.fault = "the job cancelled at the server while its long document drips in",
               .setUp = [](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
                   printThroughProxy(options, folder, keep, FaultyProxy::Fault::Drip, kFaultAfterBytes, "LONG.TXT");
               },
               .script = [](const std::shared_ptr<void>& keep) {
                   auto cancelled = std::make_shared<bool>(false);
                   return TerminalScript([=](const RunningProgram&) -> std::string {
                       const auto& printing = *std::static_pointer_cast<ProxiedPrintServer>(keep);
                       if (*cancelled || printing.proxy->faulted() == 0) return "";
                       if (const int job = printing.server.newestJobId(); job != 0)
                           *cancelled = printing.server.operateOnJob(IPP_OP_CANCEL_JOB, job);
                       return "";
                   });
               },
               .bound = milliseconds(20000),
               .ending = Ending{0, kExitAfterFailure},
               .says = "Device I/O error",
               .check = noJobLeft};
}

// Every printer failure names the printer on standard error, in the report
// and in the form with its standard output redirected; the form's own report
// keeps the message alone.
std::vector<Row> namedPrinterRows() {
    struct Case {
        std::string printer;
        std::string queueCommand;  // run on a private print server first ("" for none)
        std::string line;
    };
    const std::vector<Case> cases{
        {"", "", "tallyvox: no printer: TALLYVOX_PRINTER is empty\n"},
        {"/tmp/tallyvox-no-such-printer", "", "tallyvox: printer /tmp/tallyvox-no-such-printer: Device unavailable\n"},
        {"nosuchqueue", "", "tallyvox: printer \"nosuchqueue\" (CUPS): Device unavailable\n"},
        {"report", "cupsdisable report", "tallyvox: printer \"report\" (CUPS): Device timeout (the queue is stopped)\n"},
        {"report", "cupsreject report",
         "tallyvox: printer \"report\" (CUPS): Device timeout (the queue does not accept jobs)\n"},
    };
    std::vector<Row> rows;
    for (const Case& c : cases) {
        for (const bool report : {true, false}) {
            rows.push_back(Row{
                .fault = std::string(report ? "the report" : "the form") + " printing to \"" + c.printer + "\"" +
                         (c.queueCommand.empty() ? "" : " after " + c.queueCommand),
                .setUp = [c, report](ProgramOptions& options, const Folder&, std::shared_ptr<void>& keep) {
                    auto server = std::make_shared<PrivateCupsServer>();
                    if (!server->ready() || !server->addCaptureQueue("report"))
                        throw std::runtime_error(server->problem());
                    if (!c.queueCommand.empty() && !server->command(c.queueCommand))
                        throw std::runtime_error(c.queueCommand + ": " + server->problem());
                    options.environment.emplace_back("CUPS_SERVER", server->address());
                    // An empty value is set by env: the launcher leaves a name with no value out.
                    if (c.printer.empty())
                        options.wrapper = {"env", "TALLYVOX_PRINTER="};
                    else
                        options.environment.emplace_back("TALLYVOX_PRINTER", c.printer);
                    if (report)
                        options.arguments = {"--since=08-01-90", "--print", "CALLERS.TXT"};
                    else
                        options.inputBytes = "CALLERS.TXT\r08-01-90\rP\r";
                    keep = server;
                },
                .bound = milliseconds(8000),
                .ending = Ending{0, kExitAfterFailure},
                .check = [c, report](const ProgramResult& run, const std::shared_ptr<void>&) {
                    EXPECT_EQ(run.errors, c.line);
                    if (!report) {
                        EXPECT_EQ(run.output.find(c.line.substr(10, c.line.size() - 11)), std::string::npos)
                            << "the form's own report holds the message alone";
                    }
                }});
        }
    }
    return rows;
}

TEST(HeldRuns, APrintJobIsPrintedOnlyWhenTheServerConfirmsItAndIsCancelledOtherwise) {
    for (const Row& row : printServerFaultRows()) runRow(row);
}

TEST(HeldRuns, AReportPrintsWhenNoThreadCanBeMade) { runRow(printingWithoutThreadsRow()); }

TEST(HeldRuns, AJobCancelledAtTheServerEndsAReportWhileItStreams) { runRow(cancelledWhileStreamingRow()); }

TEST(HeldRuns, EveryPrinterFailureNamesThePrinterOnStandardError) {
    for (const Row& row : namedPrinterRows()) runRow(row);
}

}  // namespace
}  // namespace tallyvox::testing
