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

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "held_run.hpp"
#include "support/pty_printer.hpp"

namespace tallyvox::testing {
namespace {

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

// A report reading its terminal, stopped (SIGTSTP) and continued: the terminal
// is the shell's while it is stopped, the report's again once continued, and
// Ctrl-C then ends it with the terminal as found.
[[maybe_unused]] Row reportStoppedAndContinuedRow() {
    return Row{.fault = "a report reading its terminal, stopped, continued, then Ctrl-C",
               .setUp = [](ProgramOptions& options, const Folder&, std::shared_ptr<void>&) {
                   options = onTerminal();
                   options.arguments = {"--since=08-01-90", "/dev/tty"};
               },
               .script = [](const std::shared_ptr<void>&) {
                   auto step = std::make_shared<int>(0);
                   return TerminalScript([step](const RunningProgram& running) -> std::string {
                       const bool raw = terminalIs(running, ICANON | ECHO, 0);
                       if (*step == 0 && raw) {
                           *step = 1;
                           ::kill(running.pid, SIGTSTP);
                       } else if (*step == 1 && !raw) {
                           *step = 2;  // stopped, the terminal given back
                           ::kill(running.pid, SIGCONT);
                       } else if (*step == 2 && raw) {
                           *step = 3;
                           return "\x03";
                       }
                       return "";
                   });
               },
               .bound = milliseconds(5000),
               .ending = Ending{SIGINT, 0}};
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
                withoutLeakCheckUnderTrace(options);
            },
            .bound = milliseconds(8000),
            .ending = Ending{0, kExitAfterFailure},
            .says = "Device I/O error"});
    }
    return rows;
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

TEST(HeldRuns, AFileThatGrowsWhileItIsReadCountsWhatReadingItPlainlyCounts) {
    for (const Row& row : grownFileRows()) runRow(row);
}

TEST(HeldRuns, AReportGivesBackTheTerminalsItTouchedAtEverySignal) {
    for (const Row& row : reportTerminalRows()) runRow(row);
#if !defined(__SANITIZE_THREAD__)
    // ThreadSanitizer delivers signals itself, at points of its own: under it
    // the Ctrl-C typed just after the continue was seen never to end the run.
    runRow(reportStoppedAndContinuedRow());
#endif
}

TEST(HeldRuns, ASignalAtTheVeryStartLeavesTheTerminalAsFound) {
    for (const Row& row : earlySignalRows()) runRow(row);
}

TEST(HeldRuns, ARefusedReadAtThePauseIsAFailure) {
    for (const Row& row : refusedReadAtThePauseRows()) runRow(row);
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
