// The real program run whole as a user or a script would run it: with or
// without a terminal (a pseudo-terminal of our own), its standard streams
// wherever a test wants them, under a tool such as strace when asked. Every
// run is bounded; whatever it left running is killed with its process group.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tallyvox::testing {

enum class StandardOutput {
    File,         // into outputPath (created by the test, not by the program)
    Terminal,     // the pseudo-terminal (needs a terminal)
    ClosedPipe,   // a pipe whose reading end is already closed
    DevFull,      // /dev/full: every write fails with ENOSPC
    DevNull,      // /dev/null: taken and dropped
    Tail,         // a pipe the test reads; only its last kTailBytes are kept (a scan
                  // writes its searching text for every item: gigabytes for a big file)
    UnreadPipe,   // a pipe the test holds open and never reads: it fills, then holds every write
};
inline constexpr std::size_t kTailBytes = 1 << 20;

struct ProgramOptions {
    std::string directory;                  // where the program runs
    std::vector<std::string> wrapper;       // a command put before the program (strace ...)
    std::vector<std::string> arguments;     // after the program's name
    std::vector<std::pair<std::string, std::string>> environment;  // set in addition to the test's own
    bool terminal = false;                  // a controlling pseudo-terminal; else none at all
    bool controllingTerminal = true;        // with terminal: false leaves it the streams' terminal only (setsid)
    bool errorsToTerminal = false;          // standard error on the terminal; else into ProgramResult::errors
    int rows = 25, columns = 80;
    std::optional<std::string> inputBytes;  // standard input from these bytes (a file); else the terminal
    StandardOutput output = StandardOutput::File;
    std::string outputPath;                 // for StandardOutput::File; made in a temporary folder when empty
    std::vector<int> closedDescriptors;     // of 0, 1 and 2: left closed when the program starts
    std::optional<rlim_t> addressSpaceBytes;  // a limit of the program's virtual memory (ulimit -v)
    std::chrono::milliseconds timeout{20000};
};

struct ProgramResult {
    bool finished = false;  // ended by itself before the timeout
    int status = 0;         // the wait status
    rusage usage{};         // of the program (and its wrapper)
    std::chrono::milliseconds elapsed{};
    std::string output;     // standard output, when it went to a file (or its tail)
    std::string terminal;   // every byte sent to the terminal
    std::string errors;     // standard error, unless it went to the terminal (a file of the test's)
    // The terminal's modes before the run and once it ended (with a terminal).
    termios modesBefore{};
    termios modesAfter{};
    bool modesAfterKnown = false;  // not when the test hung the terminal up

    bool exitedWith(int code) const;
    // The output or the terminal bytes hold the text.
    bool says(const std::string& text) const;
};

// What the test does while the program runs, called again and again until it
// ends: sees every byte sent to the terminal so far, may act on the process or
// the terminal (masterFd, -1 without one), returns keys to type there (or "").
struct RunningProgram {
    pid_t pid;
    int masterFd;
    const std::string& terminalBytes;
    std::chrono::milliseconds elapsed;
    const std::function<void()>& hangUp;  // closes the terminal's master side: the line hangs up
};
using TerminalScript = std::function<std::string(const RunningProgram&)>;

ProgramResult runWholeProgram(const ProgramOptions& options, const TerminalScript& script = {});

// Types keys once text has been shown: each step's keys go once its text has appeared.
TerminalScript typeWhenShown(std::vector<std::pair<std::string, std::string>> steps);

}  // namespace tallyvox::testing
