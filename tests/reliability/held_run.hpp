// The table runner of the held runs: each row a whole run of the real binary
// with its set-up, what is done while it runs, a bound, an ending, the texts
// that must and must not show, and the modes of every terminal before and
// after. The rows themselves stand in the held_*_test.cpp files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "answer_files.hpp"
#include "program_process.hpp"
#include "run_outcome.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {

using std::chrono::milliseconds;

inline const std::string kCallers = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal/CALLERS.TXT";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";  // the program waits for a key
inline constexpr std::string_view kHideCursor = "\x1b[?25l";  // the program has its terminal in raw mode
inline const std::string kPausePrompt = "Hit Enter to Continue";

inline bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

inline std::string describeModes(const termios& modes) {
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

inline std::string describe(const ProgramResult& run) {
    if (!run.finished) return "still running at the timeout";
    if (WIFSIGNALED(run.status)) return "killed by signal " + std::to_string(WTERMSIG(run.status));
    return "exit " + std::to_string(WEXITSTATUS(run.status));
}

inline bool endedAs(const ProgramResult& run, const Ending& ending) {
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
inline TerminalScript signalAfter(int signal, milliseconds after) {
    auto sent = std::make_shared<bool>(false);
    return [=](const RunningProgram& running) -> std::string {
        if (!*sent && running.elapsed >= after) {
            *sent = true;
            ::kill(running.pid, signal);
        }
        return "";
    };
}

// LeakSanitizer cannot look at a process that strace holds: it is left out
// of a sanitized build's traced runs.
inline void withoutLeakCheckUnderTrace(ProgramOptions& options) {
    if (const char* asan = std::getenv("ASAN_OPTIONS")) {
        options.environment.emplace_back("ASAN_OPTIONS", std::string(asan) + ":detect_leaks=0");
    }
}

inline ProgramOptions onTerminal() {
    ProgramOptions options;
    options.terminal = true;
    options.output = StandardOutput::Terminal;
    return options;
}

// True when the program's terminal has the modes off (read on its slave side,
// which holds the modes the program set).
inline bool terminalIs(const RunningProgram& running, tcflag_t localOff, tcflag_t outputOff) {
    const char* slavePath = ::ptsname(running.masterFd);
    const int slave = slavePath ? ::open(slavePath, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios now{};
    const bool known = slave >= 0 && ::tcgetattr(slave, &now) == 0;
    if (slave >= 0) ::close(slave);
    return known && (now.c_lflag & localOff) == 0 && (now.c_oflag & outputOff) == 0;
}

inline void runRow(const Row& row) {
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

}  // namespace tallyvox::testing
