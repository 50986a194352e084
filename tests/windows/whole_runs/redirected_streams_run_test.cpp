// tallyvox.exe under Wine with its standard streams redirected, held against
// the Linux build run the same way: the same keys, the same bytes on the
// redirected standard output (code page 437, CR LF, as the console writes
// them), the same exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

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
        const Outcome onLinux = runOnce(row, false, scratch);
        const Outcome onWindows = runOnce(row, true, scratch);
        ASSERT_TRUE(onLinux.status && onWindows.status) << "a run did not end";
        EXPECT_TRUE(WIFEXITED(*onLinux.status)) << describeStatus(*onLinux.status);
        EXPECT_EQ(describeStatus(*onWindows.status), describeStatus(*onLinux.status));
        if (row.outputRedirected) {
            EXPECT_FALSE(onLinux.output.empty());
        }
        EXPECT_EQ(onWindows.output, onLinux.output);
    }
}

}  // namespace
}  // namespace tallyvox::testing
