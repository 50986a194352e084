// tallyvox.exe under Wine with its standard streams redirected, held against
// the Linux build run the same way: the same keys, the same bytes on the
// redirected standard output (code page 437, CR LF, as the console writes
// them), the same exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "pty_session.hpp"
#include "support/child_process.hpp"
#include "support/temp_directory.hpp"
#include "wine_run.hpp"

namespace tallyvox::testing {
namespace {

const std::string kFixtures = std::string(TALLYVOX_SOURCE_DIR) + "/tests/fixtures/terminal";

struct Row {
    const char* name;
    std::string keys;       // typed on the terminal, or standard input's file
    bool inputRedirected;   // the keys come from standard input
    bool outputRedirected;  // standard output goes to a file
};

const Row kRows[] = {
    {"a failure told on the redirected output", "NOSUCH.TXT\r08-01-90\rV\r", false, true},
    {"a View run on the redirected output", "CALLERS.TXT\r08-01-90\rV\r", false, true},
    {"the keys from a redirected input", "CALLERS.TXT\r08-01-90\rV\r", true, false},
    {"both streams redirected", "CALLERS.TXT\r01-01-90\rV\r     ", true, true},
};

struct Outcome {
    std::string output;
    std::optional<int> status;
};

// The form shows the time of day (HH:MM) and the date (MM/DD/YY). The two runs
// may stand either side of a minute's end, so every clock text of the minutes
// from the first run's start to the second's end is blanked in both outputs
// alike; an entry's own time that happens to match is blanked in both too.
std::string withoutTheClock(std::string output, std::time_t from, std::time_t to) {
    for (std::time_t minute = from - from % 60; minute <= to; minute += 60) {
        std::tm local{};
        ::localtime_r(&minute, &local);
        char time[16], date[16];
        std::strftime(time, sizeof time, "%H:%M", &local);
        std::strftime(date, sizeof date, "%m/%d/%y", &local);
        for (const std::string& text : {std::string(time), std::string(date)})
            for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at))
                output.replace(at, text.size(), std::string(text.size(), '#'));
    }
    return output;
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

Outcome runOnce(const Row& row, bool underWineToo, const TempDirectory& scratch) {
    PtyOptions options = underWineToo ? underWine(kFixtures) : PtyOptions{};
    options.directory = kFixtures;
    const std::string tag = underWineToo ? "windows" : "linux";
    if (row.inputRedirected) options.stdinPath = scratch.write(tag + ".in", row.keys);
    if (row.outputRedirected) options.stdoutPath = (scratch.path() / (tag + ".out")).string();
    PtySession terminal(options);
    if (!row.inputRedirected) {
        // The keys once the entry waits for them (and Wine has the terminal in raw mode).
        const bool waiting = terminal.waitUntil(
            [&] {
                return !modesDifference(terminal.modesBefore(), terminal.modesNow()).empty() &&
                       terminal.received().find("\x1b[?25h") != std::string::npos;
            },
            kWineStartTimeout);
        EXPECT_TRUE(waiting) << tag;
        terminal.settle(std::chrono::milliseconds(300));
        terminal.send(row.keys);
    }
    Outcome outcome;
    for (int tries = 0; tries < 60 && !outcome.status; ++tries) {
        outcome.status = terminal.waitExit(std::chrono::milliseconds(500));
        if (!outcome.status && !row.inputRedirected) terminal.send(" ");  // a pause or the closing wait
    }
    if (row.outputRedirected) outcome.output = contentsOf(options.stdoutPath);
    return outcome;
}

TEST(RedirectedStreamsRun, TheWindowsBuildWritesWhatTheLinuxBuildWrites) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const TempDirectory scratch;
        const std::time_t started = std::time(nullptr);
        const Outcome onLinux = runOnce(row, false, scratch);
        const Outcome onWindows = runOnce(row, true, scratch);
        const std::time_t ended = std::time(nullptr);
        ASSERT_TRUE(onLinux.status && onWindows.status) << "a run did not end";
        EXPECT_TRUE(WIFEXITED(*onLinux.status)) << describeStatus(*onLinux.status);
        EXPECT_EQ(describeStatus(*onWindows.status), describeStatus(*onLinux.status));
        if (row.outputRedirected) {
            EXPECT_FALSE(onLinux.output.empty());
        }
        EXPECT_EQ(withoutTheClock(onWindows.output, started, ended), withoutTheClock(onLinux.output, started, ended));
    }
}

}  // namespace
}  // namespace tallyvox::testing
