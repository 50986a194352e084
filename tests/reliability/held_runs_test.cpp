// Whole runs of the real binary where something outside could hold it, break
// it or make it misreport: a standard output nobody reads when a signal comes,
// closed standard descriptors, a printer that stops taking bytes, terminals
// changed by the run, a hang-up, no controlling terminal, too little memory, an
// answer file whose writer pauses. Each row ends within its bound, with its
// ending, and leaves every terminal it touched as it found it.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "answer_files.hpp"
#include "program_process.hpp"
#include "run_outcome.hpp"
#include "support/faulty_proxy.hpp"
#include "support/private_cups_server.hpp"
#include "support/pty_printer.hpp"
#include "support/temp_directory.hpp"
#include "terminal/private_pulseaudio.hpp"

namespace tallyvox::testing {
namespace {

using std::chrono::milliseconds;

const std::string kCallers = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal/CALLERS.TXT";
constexpr std::string_view kShowCursor = "\x1b[?25h";  // the program waits for a key
constexpr std::string_view kHideCursor = "\x1b[?25l";  // the program has its terminal in raw mode
const std::string kPausePrompt = "Hit Enter to Continue";

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string describeModes(const termios& modes) {
    std::string text;
    text += (modes.c_lflag & ICANON) ? "icanon " : "-icanon ";
    text += (modes.c_lflag & ECHO) ? "echo " : "-echo ";
    text += (modes.c_lflag & ISIG) ? "isig " : "-isig ";
    text += (modes.c_oflag & OPOST) ? "opost" : "-opost";
    return text;
}

// How a row must end: by a signal, or by an exit with a code.
struct Ending {
    int signal = 0;
    int exitCode = 0;
};

std::string describe(const ProgramResult& run) {
    if (!run.finished) return "still running at the timeout";
    if (WIFSIGNALED(run.status)) return "killed by signal " + std::to_string(WTERMSIG(run.status));
    return "exit " + std::to_string(WEXITSTATUS(run.status));
}

bool endedAs(const ProgramResult& run, const Ending& ending) {
    if (!run.finished) return false;
    if (ending.signal != 0) return WIFSIGNALED(run.status) && WTERMSIG(run.status) == ending.signal;
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == ending.exitCode;
}

// A folder with the answer files of the rows: CALLERS.TXT (four entries since
// 08-01-90), MANY.TXT (20,000 entries of 12-15-99), PAGE.TXT (fourteen since
// 08-01-90) and whatever a row adds.
class Folder {
public:
    Folder() {
        std::filesystem::copy_file(kCallers, folder_.path() / "CALLERS.TXT");
        std::ofstream many(folder_.path() / "MANY.TXT", std::ios::binary);
        for (unsigned i = 0; i < 20000; ++i) many << entry32(i, "12-15-99");
        // Fourteen entries: more than a page, so a View or Both run pauses.
        std::ofstream page(folder_.path() / "PAGE.TXT", std::ios::binary);
        for (unsigned i = 0; i < 14; ++i) page << entry32(i, "08-15-90");
    }
    std::string path() const { return folder_.path().string(); }
    std::string file(const std::string& name) const { return (folder_.path() / name).string(); }

private:
    TempDirectory folder_;
};

struct Row {
    std::string fault{};
    // Sets the run up; may keep what the run needs alive in `keep`.
    std::function<void(ProgramOptions&, const Folder&, std::shared_ptr<void>& keep)> setUp{};
    // Acts while the program runs: types, signals, hangs up.
    std::function<TerminalScript(const std::shared_ptr<void>& keep)> script{};
    milliseconds bound{};  // from the start of the run to its end
    std::optional<Ending> ending = Ending{};  // nothing: the row's check decides
    std::string says{};  // a text the output, the terminal or standard error holds ("" for none)
    std::string neverSays{};  // a text none of them may hold
    // Checks of what the run left, beyond the program's own terminal.
    std::function<void(const ProgramResult&, const std::shared_ptr<void>& keep)> check{};
};

// Once the run has been going for `after`, sends the signal once.
TerminalScript signalAfter(int signal, milliseconds after) {
    auto sent = std::make_shared<bool>(false);
    return [=](const RunningProgram& running) -> std::string {
        if (!*sent && running.elapsed >= after) {
            *sent = true;
            ::kill(running.pid, signal);
        }
        return "";
    };
}

// Types the keys once the program waits for a key, then sends the signal once
// the text has appeared, or once the program has held the file open for a moment.
struct SignalWhen {
    std::string text;
    std::string openFile;
};
TerminalScript typeThenSignalWhen(std::string keys, SignalWhen when, int signal) {
    auto step = std::make_shared<int>(0);
    auto openSince = std::make_shared<std::optional<milliseconds>>();
    return [=](const RunningProgram& running) -> std::string {
        if (*step == 0 && running.terminalBytes.find(kShowCursor) != std::string::npos) {
            *step = 1;
            return keys;
        }
        if (!when.openFile.empty() && !*openSince && readOffset(running.pid, when.openFile)) *openSince = running.elapsed;
        const bool due = when.openFile.empty() ? running.terminalBytes.find(when.text) != std::string::npos
                                               : *openSince && running.elapsed >= **openSince + milliseconds(300);
        if (*step == 1 && due) {
            *step = 2;
            ::kill(running.pid, signal);
        }
        return "";
    };
}

ProgramOptions onTerminal() {
    ProgramOptions options;
    options.terminal = true;
    options.output = StandardOutput::Terminal;
    return options;
}

// A date after every entry: nothing is listed, so there is no pause; every
// item read sends its searching text, about 900 KB in all.
const std::string kManyKeys = "MANY.TXT\r12-31-99\rV\r";

std::vector<Row> signalWithUnreadOutputRows() {
    std::vector<Row> rows;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        rows.push_back(Row{
            .fault = std::string("signal ") + strsignal(signal) + " while standard output is a pipe nobody reads",
            .setUp = [](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) {
                options.inputBytes = kManyKeys;
                options.output = StandardOutput::UnreadPipe;
            },
            .script = [signal](const std::shared_ptr<void>&) { return signalAfter(signal, milliseconds(1500)); },
            .bound = milliseconds(1500 + 2000),
            .ending = Ending{signal, 0},
        });
    }
    return rows;
}

std::vector<Row> closedDescriptorRows() {
    return {
        Row{.fault = "standard input closed",
            .setUp = [](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) { options.closedDescriptors = {0}; },
            .bound = milliseconds(4000),
            .ending = Ending{0, kExitAfterFailure},
            .says = "Input past end of file"},
        Row{.fault = "standard output closed, on a terminal: nothing of the form reaches the terminal",
            .setUp = [](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) {
                options = onTerminal();
                options.errorsToTerminal = true;
                options.closedDescriptors = {1};
            },
            // Nothing is drawn: the keys go once the terminal is raw (the cursor hidden) and a moment after.
            .script = [](const std::shared_ptr<void>&) {
                auto typed = std::make_shared<bool>(false);
                auto rawAt = std::make_shared<std::optional<milliseconds>>();
                return TerminalScript([typed, rawAt](const RunningProgram& running) -> std::string {
                    if (!*rawAt && running.terminalBytes.find(kHideCursor) != std::string::npos) *rawAt = running.elapsed;
                    if (*typed || !*rawAt || running.elapsed < **rawAt + milliseconds(300)) return "";
                    *typed = true;
                    return "CALLERS.TXT\r08-01-90\rV\r";
                });
            },
            .bound = milliseconds(5000),
            .ending = Ending{0, kExitNormal},
            .neverSays = "Answer file"},
        Row{.fault = "all three standard descriptors closed",
            .setUp = [](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) { options.closedDescriptors = {0, 1, 2}; },
            .bound = milliseconds(4000),
            .ending = Ending{0, kExitAfterFailure}},
    };
}

Row stalledPrinterRow() {
    // A pseudo-terminal's master side nobody reads: it takes a few kilobytes, then no more.
    return Row{.fault = "a printer that stops taking bytes",
               .setUp = [](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) {
                   options.inputBytes = "MANY.TXT\r12-01-99\rP\r";
                   options.environment.emplace_back("TALLYVOX_PRINTER", "/dev/ptmx");
                   options.timeout = milliseconds(60000);
               },
               .bound = milliseconds(30000 + 10000),
               .ending = Ending{0, kExitAfterFailure},
               .says = "Device timeout"};
}

std::vector<Row> terminalsGivenBackRows() {
    std::vector<Row> rows;
    for (const int signal : {SIGTERM, SIGHUP}) {
        rows.push_back(Row{
            .fault = std::string("the printer is the program's own terminal, ") + strsignal(signal) + " at the pause",
            .setUp = [](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) {
                options = onTerminal();
                options.environment.emplace_back("TALLYVOX_PRINTER", "/dev/tty");
            },
            .script = [signal](const std::shared_ptr<void>&) {
                return typeThenSignalWhen("PAGE.TXT\r08-01-90\rB\r", {.text = kPausePrompt, .openFile = ""}, signal);
            },
            .bound = milliseconds(8000),
            .ending = Ending{signal, 0},
        });
    }
    const auto answerTerminal = [](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
        auto second = std::make_shared<PtyPrinter>();  // a pseudo-terminal of the test's own
        std::filesystem::create_symlink(second->path(), folder.file("TTY.TXT"));
        keep = second;
        options = onTerminal();
    };
    rows.push_back(Row{
        .fault = "an answer file that is a terminal, SIGTERM while it is read",
        .setUp = answerTerminal,
        .script = [](const std::shared_ptr<void>& keep) {
            const auto& second = *std::static_pointer_cast<PtyPrinter>(keep);
            return typeThenSignalWhen("TTY.TXT\r08-01-90\rV\r", {.text = "", .openFile = second.path()}, SIGTERM);
        },
        .bound = milliseconds(8000),
        .ending = Ending{SIGTERM, 0},
        .check = [](const ProgramResult&, const std::shared_ptr<void>& keep) {
            const auto& second = *std::static_pointer_cast<PtyPrinter>(keep);
            termios now{};
            ::tcgetattr(second.slave(), &now);
            EXPECT_TRUE(second.modesAsBefore()) << "the answer file's terminal, after: " << describeModes(now);
        },
    });
    return rows;
}

Row hangUpAtThePauseRow() {
    return Row{.fault = "a hang-up at the pause, SIGHUP ignored",
               .setUp = [](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) {
                   options = onTerminal();
                   options.wrapper = {"sh", "-c", "trap '' HUP; exec \"$0\""};
               },
               .script = [](const std::shared_ptr<void>&) {
                   auto step = std::make_shared<int>(0);
                   return TerminalScript([step](const RunningProgram& running) -> std::string {
                       if (*step == 0 && running.terminalBytes.find(kShowCursor) != std::string::npos) {
                           *step = 1;
                           return "PAGE.TXT\r08-01-90\rV\r";
                       }
                       if (*step == 1 && running.terminalBytes.find(kPausePrompt) != std::string::npos) {
                           *step = 2;
                           running.hangUp();
                       }
                       return "";
                   });
               },
               .bound = milliseconds(6000),
               .ending = Ending{0, kExitAfterBreak}};
}

Row noControllingTerminalRow() {
    return Row{.fault = "no controlling terminal, the streams on a terminal (setsid)",
               .setUp = [](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) {
                   options = onTerminal();
                   options.controllingTerminal = false;
                   options.errorsToTerminal = true;
               },
               .bound = milliseconds(3000),
               .ending = Ending{0, kExitAfterFailure},
               .says = "tallyvox: no controlling terminal"};
}

Row slowAnswerFileRow() {
    // The test holds the FIFO open at both ends, so the program finds a writer
    // that pauses after three entries; the end comes at the timeout's kill.
    return Row{.fault = "an answer file whose writer pauses: what was written is shown meanwhile",
               .setUp = [](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
                   const std::string path = folder.file("SLOW.TXT");
                   if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
                   auto writer = std::make_shared<int>(::open(path.c_str(), O_RDWR | O_CLOEXEC));
                   const std::string entries = entry32(1, "08-15-90") + entry32(2, "08-16-90") + entry32(3, "08-17-90");
                   if (::write(*writer, entries.data(), entries.size()) != ssize_t(entries.size()))
                       throw std::runtime_error("fifo write");
                   keep = std::shared_ptr<void>(writer.get(), [writer](void*) { ::close(*writer); });
                   options = onTerminal();
               },
               .script = [](const std::shared_ptr<void>& keep) {
                   auto step = std::make_shared<int>(0);
                   return TerminalScript([step, keep](const RunningProgram& running) -> std::string {
                       if (*step == 0 && running.terminalBytes.find(kShowCursor) != std::string::npos) {
                           *step = 1;
                           return "SLOW.TXT\r08-01-90\rV\r";
                       }
                       // The third entry and the searching text after it on the screen: the writer may end.
                       if (*step == 1 && running.terminalBytes.find("CALLER 0000003") != std::string::npos &&
                           running.terminalBytes.rfind(".....Searching.....") >
                               running.terminalBytes.find("CALLER 0000003")) {
                           *step = 2;
                           ::close(*static_cast<int*>(keep.get()));
                           *static_cast<int*>(keep.get()) = -1;
                       }
                       return "";
                   });
               },
               .bound = milliseconds(5000),
               .ending = Ending{0, kExitNormal},
               .says = kClosingMessage};
}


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

// GROW.TXT: twelve entries since 08-01-90, then lines of 78 Q up to `size`
// bytes. The run lists the twelve and pauses; meanwhile the file gains one
// more entry, as a board's answer file does while callers answer, and the
// count takes it in, as reading the file without a thread ahead of it does.
std::vector<Row> grownFileRows() {
    std::vector<Row> rows;
    // Both sides of each read-ahead buffer's end (256 KB each, four of them).
    for (const std::size_t size : {199932u, 262143u, 262144u, 262145u, 500000u, 786432u, 786433u, 1048575u,
                                   1048576u, 1048577u, 2000000u}) {
        rows.push_back(Row{
            .fault = "an answer file of " + std::to_string(size) + " bytes that grows while it is read",
            .setUp = [size](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>& keep) {
                std::string bytes;
                for (unsigned i = 0; i < 12; ++i) bytes += "From: U" + std::to_string(10 + i) + "\r\n08-01-90\r\n";
                const std::string line = std::string(78, 'Q') + "\r\n";
                while (bytes.size() + line.size() + 80 <= size) bytes += line;
                bytes += std::string(size - bytes.size() - 2, 'Q') + "\r\n";
                std::ofstream(folder.file("GROW.TXT"), std::ios::binary) << bytes;
                keep = std::make_shared<std::string>(folder.file("GROW.TXT"));
                options = onTerminal();
            },
            .script = [](const std::shared_ptr<void>& keep) {
                auto step = std::make_shared<int>(0);
                return TerminalScript([step, keep](const RunningProgram& running) -> std::string {
                    if (*step == 0 && running.terminalBytes.find(kShowCursor) != std::string::npos) {
                        *step = 1;
                        return "GROW.TXT\r08-01-90\rV\r";
                    }
                    if (*step == 1 && running.terminalBytes.find(kPausePrompt) != std::string::npos) {
                        *step = 2;
                        std::ofstream(*std::static_pointer_cast<std::string>(keep), std::ios::binary | std::ios::app)
                            << "From: APPENDED\r\n08-01-90\r\n";
                        return "k";
                    }
                    return "";
                });
            },
            .bound = milliseconds(10000),
            .ending = Ending{0, kExitNormal},
            .says = countLine(13, "08-01-90")});
    }
    return rows;
}

// True when the program's terminal has the modes off (read on its slave side,
// which holds the modes the program set).
bool terminalIs(const RunningProgram& running, tcflag_t localOff, tcflag_t outputOff) {
    const char* slavePath = ::ptsname(running.masterFd);
    const int slave = slavePath ? ::open(slavePath, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios now{};
    const bool known = slave >= 0 && ::tcgetattr(slave, &now) == 0;
    if (slave >= 0) ::close(slave);
    return known && (now.c_lflag & localOff) == 0 && (now.c_oflag & outputOff) == 0;
}

// A report that reads its own terminal as the file (and prints to it), ended
// once the terminal is in the report's modes: by Ctrl-C typed there, or a signal.
std::vector<Row> reportTerminalRows() {
    struct Case {
        std::string fault;
        std::vector<std::string> arguments;
        bool printsToTheTerminal;
        int signal;  // 0: Ctrl-C typed
    };
    const std::vector<Case> cases{
        {"a report reading its terminal, Ctrl-C typed", {"--since=08-01-90", "/dev/tty"}, false, 0},
        {"a report reading its terminal, SIGTERM", {"--since=08-01-90", "/dev/tty"}, false, SIGTERM},
        {"a report reading its terminal, SIGHUP", {"--since=08-01-90", "/dev/tty"}, false, SIGHUP},
        {"a report reading and printing to its terminal, SIGTERM", {"--since=08-01-90", "--print", "/dev/tty"}, true,
         SIGTERM},
        {"a report reading and printing to its terminal, Ctrl-C typed", {"--since=08-01-90", "--print", "/dev/tty"},
         true, 0},
    };
    std::vector<Row> rows;
    for (const Case& c : cases) {
        rows.push_back(Row{
            .fault = c.fault,
            .setUp = [c](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) {
                options = onTerminal();
                options.arguments = c.arguments;
                if (c.printsToTheTerminal) options.environment.emplace_back("TALLYVOX_PRINTER", "/dev/tty");
            },
            .script = [c](const std::shared_ptr<void>&) {
                auto done = std::make_shared<bool>(false);
                return TerminalScript([c, done](const RunningProgram& running) -> std::string {
                    if (*done || !terminalIs(running, ICANON | ECHO, c.printsToTheTerminal ? OPOST : 0)) return "";
                    *done = true;
                    if (c.signal == 0) return "\x03";
                    ::kill(running.pid, c.signal);
                    return "";
                });
            },
            .bound = milliseconds(5000),
            .ending = Ending{c.signal == 0 ? SIGINT : c.signal, 0}});
    }
    return rows;
}

// A SIGINT in the first moments of the form's run, while it makes its
// terminal raw: whenever it comes, the terminal is left as it was found.
std::vector<Row> earlySignalRows() {
    std::vector<Row> rows;
    for (const int afterMs : {0, 1, 2, 3, 5, 8, 12, 20, 30, 50}) {
        rows.push_back(Row{
            .fault = "SIGINT " + std::to_string(afterMs) + " ms after the start",
            .setUp = [](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) { options = onTerminal(); },
            .script = [afterMs](const std::shared_ptr<void>&) { return signalAfter(SIGINT, milliseconds(afterMs)); },
            .bound = milliseconds(4000),
            .ending = Ending{SIGINT, 0}});
    }
    return rows;
}

// A read of standard input that the system refuses at the pause is a
// failure, not the end of the input (which ends the run as its normal end).
std::vector<Row> refusedReadAtThePauseRows() {
    std::vector<Row> rows;
    for (const std::string error : {"EIO", "ENOSPC", "ENOMEM"}) {
        rows.push_back(Row{
            .fault = "standard input's read refused with " + error + " at the pause",
            .setUp = [error](ProgramOptions& options, const Folder& folder, std::shared_ptr<void>&) {
                const std::string keys = folder.file("KEYS");
                std::ofstream(keys, std::ios::binary) << "PAGE.TXT\r08-01-90\rV\r";
                // The 21st read of the keys is the look past the last Enter; from there on every read fails.
                options.wrapper = {"sh", "-c",
                                   "exec strace -f -o /dev/null -P '" + keys + "' -e trace=read -e inject=read:error=" +
                                       error + ":when=21+ \"$0\" < '" + keys + "'"};
            },
            .bound = milliseconds(8000),
            .ending = Ending{0, kExitAfterFailure},
            .says = "Device I/O error"});
    }
    return rows;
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

// A small stack limit, with a real sound server whose client library runs on
// the run's threads: the threads take a stack of their own size, and the run
// goes on as with any limit.
std::vector<Row> stackLimitRows() {
    std::vector<Row> rows;
    // 16 KB fits the run, but not always the loader: the environment's own
    // strings stand on that stack before the program starts.
    for (const int kilobytes : {32}) {
        rows.push_back(Row{
            .fault = "ulimit -s " + std::to_string(kilobytes) + " with a sound server",
            .setUp = [kilobytes](ProgramOptions& options, const Folder&, std::shared_ptr<void>& keep) {
                auto server = std::make_shared<PrivatePulseAudio>();
                if (!server->answers()) throw std::runtime_error("the private PulseAudio did not start: " + server->log());
                options = onTerminal();
                for (const auto& [name, value] : server->clientEnvironment())
                    if (!value.empty()) options.environment.emplace_back(name, value);
                options.environment.emplace_back("SDL_AUDIODRIVER", "pulseaudio");
                options.wrapper = {"sh", "-c", "ulimit -s " + std::to_string(kilobytes) + "; exec \"$0\""};
                keep = server;
            },
            .script = [](const std::shared_ptr<void>&) {
                return typeWhenShown({{std::string(kShowCursor), "CALLERS.TXT\r08-01-90\rV\r"}});
            },
            .bound = milliseconds(8000),
            .ending = Ending{0, kExitNormal},
            .says = kClosingMessage});
    }
    return rows;
}

// Threads the run cannot have.
std::vector<Row> refusedThreadRows() {
    std::vector<Row> rows;
    // The system refuses to make the first, second or third thread of the
    // run (clone3 fails as some container profiles have it): the sound
    // threads go silent, as with no sound card; the tone timer, which the
    // run cannot do without, is "Out of memory". Never an abort.
    for (const std::string error : {"EPERM", "EINVAL", "EAGAIN"}) {
        for (const int thread : {1, 2, 3}) {
            rows.push_back(Row{
                .fault = "thread " + std::to_string(thread) + " refused with " + error,
                .setUp = [error, thread](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) {
                    options.inputBytes = "CALLERS.TXT\r08-01-90\rV\r";
                    options.wrapper = {"strace", "-f", "-o", "/dev/null", "-e", "trace=clone3,clone", "-e",
                                       "inject=clone3:error=" + error + ":when=" + std::to_string(thread)};
                },
                .bound = milliseconds(8000),
                .ending = std::nullopt,
                .check = [](const ProgramResult& run, const std::shared_ptr<void>&) {
                    ASSERT_TRUE(run.finished);
                    EXPECT_TRUE(WIFEXITED(run.status)) << describe(run) << "; standard error: " << run.errors;
                    const bool silent = run.exitedWith(kExitNormal) && run.says(kClosingMessage);
                    const bool outOfMemory = run.exitedWith(kExitAfterFailure) &&
                                             run.errors.find("tallyvox: Out of memory") != std::string::npos;
                    EXPECT_TRUE(silent || outOfMemory) << describe(run) << "; standard error: " << run.errors;
                }});
        }
    }
    return rows;
}

// A sound library whose pause blocks for good: the run ends on time all the
// same, the device left behind to the process's end.
std::vector<Row> blockingSoundLibraryRows() {
    std::vector<Row> rows;
    for (const std::string blocking : {"pause", "all"}) {
        rows.push_back(Row{
            .fault = "a sound library that blocks in SDL_PauseAudioDevice (" + blocking + ")",
            .setUp = [blocking](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) {
                options = onTerminal();
                options.environment.emplace_back("LD_LIBRARY_PATH", TALLYVOX_BLOCKING_SDL_DIR);
                options.environment.emplace_back("BLOCKING_SDL_PAUSE", blocking);
            },
            .script = [](const std::shared_ptr<void>&) {
                return typeWhenShown({{std::string(kShowCursor), "CALLERS.TXT\r08-01-90\rV\r"}});
            },
            .bound = milliseconds(6000),
            .ending = Ending{0, kExitNormal},
            .says = kClosingMessage});
    }
    return rows;
}

// The sound server's client library prints its own complaints on standard
// error (an mmap() that fails under a memory limit): none reaches it.
std::vector<Row> quietSoundClientRows() {
    std::vector<Row> rows;
    for (const rlim_t megabytes : {80, 100, 120}) {
        rows.push_back(Row{
            .fault = "a sound server under ulimit -v " + std::to_string(megabytes * 1000),
            .setUp = [megabytes](ProgramOptions& options, const Folder&, std::shared_ptr<void>& keep) {
                auto server = std::make_shared<PrivatePulseAudio>();
                if (!server->answers()) throw std::runtime_error("the private PulseAudio did not start: " + server->log());
                for (const auto& [name, value] : server->clientEnvironment())
                    if (!value.empty()) options.environment.emplace_back(name, value);
                options.environment.emplace_back("SDL_AUDIODRIVER", "pulseaudio");
                options.inputBytes = "CALLERS.TXT\r08-01-90\rV\r";
                options.addressSpaceBytes = megabytes * 1000 * 1024;
                keep = server;
            },
            .bound = milliseconds(8000),
            .ending = std::nullopt,
            .check = [](const ProgramResult& run, const std::shared_ptr<void>&) {
                EXPECT_TRUE(run.exitedWith(kExitNormal) || run.exitedWith(kExitAfterFailure)) << describe(run);
                const bool onlyOurs = run.errors.empty() || run.errors == "tallyvox: Out of memory\n";
                EXPECT_TRUE(onlyOurs) << "standard error: " << run.errors;
            }});
    }
    return rows;
}

void runRow(const Row& row) {
    SCOPED_TRACE(row.fault);
    Folder folder;
    ProgramOptions options;
    std::shared_ptr<void> keep;
    row.setUp(options, folder, keep);
    options.directory = folder.path();
    // No sound, unless the row brings a sound server of its own.
    const bool soundChosen = std::any_of(options.environment.begin(), options.environment.end(),
                                         [](const auto& variable) { return variable.first == "SDL_AUDIODRIVER"; });
    if (!soundChosen) options.environment.emplace_back("SDL_AUDIODRIVER", "dummy");
    // Past the bound by a little: a run that is held is not waited for long.
    if (options.timeout == ProgramOptions{}.timeout) options.timeout = row.bound + milliseconds(4000);
    const ProgramResult run = runWholeProgram(options, row.script ? row.script(keep) : TerminalScript{});

    if (row.ending) {
        EXPECT_TRUE(endedAs(run, *row.ending)) << describe(run) << " after " << run.elapsed.count() << " ms";
    }
    EXPECT_LE(run.elapsed, row.bound) << "ended after " << run.elapsed.count() << " ms";
    if (!row.says.empty()) {
        EXPECT_TRUE(run.says(row.says) || run.errors.find(row.says) != std::string::npos)
            << "no \"" << row.says << "\"; standard error: " << run.errors;
    }
    if (!row.neverSays.empty()) {
        EXPECT_FALSE(run.says(row.neverSays) || run.errors.find(row.neverSays) != std::string::npos);
    }
    if (options.terminal && run.modesAfterKnown) {
        EXPECT_TRUE(sameModes(run.modesBefore, run.modesAfter))
            << "the program's terminal: before " << describeModes(run.modesBefore) << ", after "
            << describeModes(run.modesAfter);
    }
    if (row.check) row.check(run, keep);
}

TEST(HeldRuns, ASignalEndsTheRunWhileStandardOutputIsHeld) {
    for (const Row& row : signalWithUnreadOutputRows()) runRow(row);
}

TEST(HeldRuns, ClosedStandardDescriptorsMeanWhatTheySay) {
    for (const Row& row : closedDescriptorRows()) runRow(row);
}

TEST(HeldRuns, APrinterThatStopsTakingBytesIsADeviceTimeout) { runRow(stalledPrinterRow()); }

TEST(HeldRuns, EveryTerminalTheRunTouchedIsGivenBackAfterASignal) {
    for (const Row& row : terminalsGivenBackRows()) runRow(row);
}

TEST(HeldRuns, APrintJobIsPrintedOnlyWhenTheServerConfirmsItAndIsCancelledOtherwise) {
    for (const Row& row : printServerFaultRows()) runRow(row);
}

TEST(HeldRuns, AJobCancelledAtTheServerEndsAReportWhileItStreams) { runRow(cancelledWhileStreamingRow()); }

TEST(HeldRuns, AFileThatGrowsWhileItIsReadCountsWhatReadingItPlainlyCounts) {
    for (const Row& row : grownFileRows()) runRow(row);
}

TEST(HeldRuns, AReportGivesBackTheTerminalsItTouchedAtEverySignal) {
    for (const Row& row : reportTerminalRows()) runRow(row);
}

TEST(HeldRuns, ASignalAtTheVeryStartLeavesTheTerminalAsFound) {
    for (const Row& row : earlySignalRows()) runRow(row);
}

TEST(HeldRuns, ARefusedReadAtThePauseIsAFailure) {
    for (const Row& row : refusedReadAtThePauseRows()) runRow(row);
}

TEST(HeldRuns, EveryPrinterFailureNamesThePrinterOnStandardError) {
    for (const Row& row : namedPrinterRows()) runRow(row);
}

TEST(HeldRuns, ThreadsTheRunCannotHaveEndInSilenceOrOutOfMemoryNeverInAnAbort) {
    for (const Row& row : refusedThreadRows()) runRow(row);
}

TEST(HeldRuns, ASmallStackLimitRunsWithASoundServer) {
    // The sound server's client library is not built for the sanitizers: its
    // own threads' doings would be reported as the program's.
    if (kSanitized) GTEST_SKIP() << "the sound server's client library is not instrumented";
    for (const Row& row : stackLimitRows()) runRow(row);
}

TEST(HeldRuns, ASoundLibraryThatBlocksInItsPauseHoldsNoRun) {
    for (const Row& row : blockingSoundLibraryRows()) runRow(row);
}

TEST(HeldRuns, TheSoundClientsOwnMessagesStayOffStandardError) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's own memory does not fit such limits";
    for (const Row& row : quietSoundClientRows()) runRow(row);
}

TEST(HeldRuns, AHangUpAtThePauseEndsTheRun) { runRow(hangUpAtThePauseRow()); }

TEST(HeldRuns, NoControllingTerminalIsSaidAndEndsTheRun) { runRow(noControllingTerminalRow()); }

TEST(HeldRuns, WhatWasWrittenIsShownBeforeAReadThatWaits) { runRow(slowAnswerFileRow()); }

// Too little memory for the start: at every limit the run either runs or says
// "Out of memory" and exits 1; it never aborts. The lowest limits leave no room
// to load the libraries at all (the loader's exit 127 is no run of ours). The
// sound library is loaded later, at the first tone: from the limits where the
// start itself fits up to those where the sound fits as well.
TEST(HeldRuns, TooLittleMemoryAtTheStartIsTheOutOfMemoryReport) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's own memory does not fit such limits";
    bool sawOutOfMemory = false;
    for (rlim_t kilobytes = 4000; kilobytes <= 56000; kilobytes += 2000) {
        SCOPED_TRACE("ulimit -v " + std::to_string(kilobytes));
        Folder folder;
        ProgramOptions options;
        options.directory = folder.path();
        options.environment.emplace_back("SDL_AUDIODRIVER", "dummy");
        options.inputBytes = "CALLERS.TXT\r08-01-90\rV\r";
        options.addressSpaceBytes = kilobytes * 1024;
        const ProgramResult run = runWholeProgram(options);
        ASSERT_TRUE(run.finished);
        EXPECT_FALSE(WIFSIGNALED(run.status)) << describe(run) << "; standard error: " << run.errors;
        if (run.exitedWith(127)) continue;
        const bool outOfMemory = run.exitedWith(kExitAfterFailure) && run.says("Out of memory");
        sawOutOfMemory = sawOutOfMemory || outOfMemory;
        // Standard output is a file: the refusal is told on standard error as well.
        if (outOfMemory) {
            EXPECT_NE(run.errors.find("tallyvox: Out of memory\n"), std::string::npos) << "standard error: " << run.errors;
        }
        EXPECT_TRUE(run.exitedWith(kExitNormal) || outOfMemory)
            << describe(run) << "; output ends " << run.output.substr(run.output.size() - std::min<std::size_t>(80, run.output.size()))
            << "; standard error: " << run.errors;
    }
    EXPECT_TRUE(sawOutOfMemory) << "no limit was low enough to make the start run out";
}

}  // namespace
}  // namespace tallyvox::testing
