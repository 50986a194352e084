// Whole runs under strace: the program writes no file. The only paths it
// opens for writing are the terminal, the printer device and /dev/null (where
// the sound library's start-up chatter goes); it opens the answer file read-only; it creates,
// truncates, renames and removes nothing, whether the run ends normally, by a
// failure or by a break, with a terminal or without.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <set>
#include <stdexcept>

#include "program_process.hpp"
#include "support/pty_printer.hpp"
#include "run_outcome.hpp"
#include "support/temp_directory.hpp"
#include "syscall_trace.hpp"

namespace tallyvox::testing {
namespace {

const std::string kCallers = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal/CALLERS.TXT";

// SDL's dummy driver, so that a sound server's client files stay out of the trace.
const std::vector<std::pair<std::string, std::string>> kSilentAudio = {{"SDL_AUDIODRIVER", "dummy"}};

// The changes that touch the file system: a sound server's client keeps its
// memory pool in an anonymous memory file, sized by ftruncate, which no
// folder ever holds.
std::vector<std::string> fileSystemChanges(const std::vector<std::string>& changes) {
    static const std::regex memoryFile(R"(^memfd_create\(.*\) = (\d+))");
    static const std::regex sizing(R"(^ftruncate\((\d+),)");
    std::set<std::string> memoryFiles;
    std::vector<std::string> kept;
    for (const std::string& change : changes) {
        std::smatch match;
        if (std::regex_search(change, match, memoryFile)) {
            memoryFiles.insert(match[1]);
        } else if (!(std::regex_search(change, match, sizing) && memoryFiles.contains(match[1]))) {
            kept.push_back(change);
        }
    }
    return kept;
}

// Every path under the folder.
std::set<std::string> everythingUnder(const std::filesystem::path& folder) {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) paths.insert(entry.path().string());
    return paths;
}

struct TracedRun {
    ProgramResult result;
    SyscallTrace trace;
};

enum class Audio { Silent, AsConfigured };

TracedRun runTraced(const TempDirectory& folder, ProgramOptions options, const TerminalScript& script = {},
                    Audio audio = Audio::Silent) {
    const std::string prefix = (folder.path() / "trace").string();
    options.directory = (folder.path() / "run").string();
    const std::vector<std::string> strace = straceWrapper(prefix);
    options.wrapper.insert(options.wrapper.end(), strace.begin(), strace.end());
    if (audio == Audio::Silent) {
        options.environment.insert(options.environment.end(), kSilentAudio.begin(), kSilentAudio.end());
    }
    // LeakSanitizer cannot look at a process that strace holds: it is left out
    // of a sanitized build's traced runs (the same runs untraced keep it).
    if (const char* asan = std::getenv("ASAN_OPTIONS")) {
        options.environment.emplace_back("ASAN_OPTIONS", std::string(asan) + ":detect_leaks=0");
    }
    options.outputPath = (folder.path() / "stdout").string();
    TracedRun run{runWholeProgram(options, script), {}};
    run.trace = readTrace(prefix);
    return run;
}

void expectNothingWritten(const TracedRun& run, const std::string& answerFile, const std::set<std::string>& writable) {
    EXPECT_TRUE(run.result.finished);
    EXPECT_FALSE(run.trace.opens.empty()) << "no trace was read";
    bool answerFileOpened = false;
    for (const TracedOpen& open : run.trace.opens) {
        EXPECT_FALSE(open.createsOrTruncates()) << open.path << " " << open.flags;
        if (open.succeeded && open.forWriting()) {
            EXPECT_TRUE(writable.contains(open.path)) << open.path << " " << open.flags;
        }
        if (open.path == answerFile && open.succeeded) {
            answerFileOpened = true;
            EXPECT_TRUE(open.flags.starts_with("O_RDONLY")) << open.flags;
        }
    }
    if (!answerFile.empty()) {
        EXPECT_TRUE(answerFileOpened) << answerFile;
    }
    for (const std::string& change : fileSystemChanges(run.trace.changes)) ADD_FAILURE() << change;
}

class NothingWritten : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.write("run/CALLERS.TXT", std::string());
        std::filesystem::copy_file(kCallers, folder_.path() / "run/CALLERS.TXT",
                                   std::filesystem::copy_options::overwrite_existing);
        answerFile_ = (folder_.path() / "run/CALLERS.TXT").string();
    }
    // What is in the run's folder after the run: exactly what was there before.
    void expectFolderUnchanged() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path() / "run"))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"CALLERS.TXT"});
        EXPECT_EQ(std::filesystem::file_size(answerFile_), std::filesystem::file_size(kCallers));
    }
    TempDirectory folder_;
    std::string answerFile_;
};

TEST_F(NothingWritten, ViewWithoutATerminal) {
    ProgramOptions options;
    options.inputBytes = "callers.txt\r08-01-90\rV\r";
    const TracedRun run = runTraced(folder_, options);
    EXPECT_TRUE(run.result.exitedWith(kExitNormal));
    EXPECT_TRUE(run.result.says(kClosingMessage));
    expectNothingWritten(run, answerFile_, {"/dev/null"});
    expectFolderUnchanged();
}

TEST_F(NothingWritten, ViewInATerminal) {
    ProgramOptions options;
    options.terminal = true;
    options.output = StandardOutput::Terminal;
    const TracedRun run = runTraced(folder_, options, typeWhenShown({{"\x1b[?25h", "CALLERS.TXT\r08-01-90\rV\r"}}));
    EXPECT_TRUE(run.result.exitedWith(kExitNormal));
    EXPECT_TRUE(run.result.says(kClosingMessage));
    expectNothingWritten(run, answerFile_, {"/dev/null", "/dev/tty"});
    bool terminalOpened = false;
    for (const TracedOpen& open : run.trace.opens) terminalOpened |= open.path == "/dev/tty" && open.succeeded;
    EXPECT_TRUE(terminalOpened) << "the trace must show the terminal opened for writing";
    expectFolderUnchanged();
}

TEST_F(NothingWritten, PrintAndBothToAPrinterDevice) {
    const struct {
        bool terminal;
        std::string keys;
    } runs[] = {{false, "CALLERS.TXT\r08-01-90\rP\r"}, {true, "CALLERS.TXT\r08-01-90\rB\r"}};
    for (const auto& each : runs) {
        PtyPrinter printer;
        ProgramOptions options;
        options.environment = {{"TALLYVOX_PRINTER", printer.path()}};
        options.terminal = each.terminal;
        if (each.terminal) {
            options.output = StandardOutput::Terminal;
        } else {
            options.inputBytes = each.keys;
        }
        const TracedRun run = runTraced(folder_, options, typeWhenShown({{"\x1b[?25h", each.keys}}));
        EXPECT_TRUE(run.result.exitedWith(kExitNormal)) << each.keys;
        EXPECT_GT(printer.received(50).size(), 0u) << each.keys;
        expectNothingWritten(run, answerFile_, {"/dev/null", "/dev/tty", printer.path()});
        expectFolderUnchanged();
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            if (entry.path().filename().string().starts_with("trace")) std::filesystem::remove(entry.path());
    }
}

TEST_F(NothingWritten, AFailureInATerminalThroughTheClosingWait) {
    ProgramOptions options;
    options.terminal = true;
    options.output = StandardOutput::Terminal;
    // The closing wait drops the keys pressed during its short pause: a key is
    // pressed again and again until the run has ended.
    const TerminalScript typeTheRun = typeWhenShown({{"\x1b[?25h", "NOSUCH.TXT\r08-01-90\rV\r"}});
    auto lastKey = std::chrono::steady_clock::now();
    const TracedRun run = runTraced(folder_, options, [&](const RunningProgram& running) -> std::string {
        if (running.terminalBytes.find("Hit any key to return to system") == std::string::npos) return typeTheRun(running);
        if (std::chrono::steady_clock::now() - lastKey < std::chrono::milliseconds(50)) return "";
        lastKey = std::chrono::steady_clock::now();
        return " ";
    });
    EXPECT_TRUE(run.result.exitedWith(kExitAfterFailure));
    EXPECT_TRUE(run.result.says("File not found"));
    expectNothingWritten(run, "", {"/dev/null", "/dev/tty"});
    expectFolderUnchanged();
}

TEST_F(NothingWritten, AFailureAndABreakWithoutATerminal) {
    const struct {
        std::string keys, says;
        int exitCode;
    } runs[] = {
        {"NOSUCH.TXT\r08-01-90\rV\r", "File not found", kExitAfterFailure},
        {"CALLERS.TXT\r08-0\x03", "*Break*", kExitAfterBreak},
        {"CALLERS.TXT\r08-01-90\r", "Input past end of file", kExitAfterFailure},
    };
    for (const auto& each : runs) {
        ProgramOptions options;
        options.inputBytes = each.keys;
        const TracedRun run = runTraced(folder_, options);
        EXPECT_TRUE(run.result.exitedWith(each.exitCode)) << each.says;
        EXPECT_TRUE(run.result.says(each.says)) << run.result.output;
        expectNothingWritten(run, "", {"/dev/null"});
        expectFolderUnchanged();
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            if (entry.path().filename().string().starts_with("trace")) std::filesystem::remove(entry.path());
    }
}

// The sound library as it comes, its default driver and no sound server, as
// under cron or over ssh: in a home and a temporary folder it has never seen,
// it makes no folder of its own and starts no server, with a runtime folder
// or without.
TEST_F(NothingWritten, TheSoundLibraryMakesNothingInAFreshHomeOrTemporaryFolder) {
    const struct {
        std::string what;
        bool runtimeFolder;
    } runs[] = {{"no runtime folder", false}, {"a runtime folder with no server in it", true}};
    for (const auto& each : runs) {
        SCOPED_TRACE(each.what);
        TempDirectory fresh;
        for (const char* name : {"home", "tmp", "run"}) std::filesystem::create_directories(fresh.path() / name);
        ProgramOptions options;
        options.inputBytes = "callers.txt\r08-01-90\rV\r";
        // Nothing of the test's own surroundings names a server or a folder.
        options.wrapper = {"env", "-u", "XDG_RUNTIME_DIR", "-u", "XDG_CONFIG_HOME", "-u", "PULSE_SERVER",
                           "-u", "PULSE_RUNTIME_PATH", "-u", "PULSE_CLIENTCONFIG", "-u", "PULSE_SINK",
                           "-u", "DISPLAY", "-u", "SDL_AUDIODRIVER", "-u", "DBUS_SESSION_BUS_ADDRESS"};
        options.environment = {{"HOME", (fresh.path() / "home").string()}, {"TMPDIR", (fresh.path() / "tmp").string()}};
        if (each.runtimeFolder) options.environment.emplace_back("XDG_RUNTIME_DIR", (fresh.path() / "run").string());
        const std::set<std::string> before = everythingUnder(fresh.path());

        const TracedRun run = runTraced(folder_, options, {}, Audio::AsConfigured);
        EXPECT_TRUE(run.result.exitedWith(kExitNormal));
        EXPECT_TRUE(run.result.says(kClosingMessage));
        expectNothingWritten(run, answerFile_, {"/dev/null"});
        EXPECT_EQ(everythingUnder(fresh.path()), before);
        expectFolderUnchanged();
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            if (entry.path().filename().string().starts_with("trace")) std::filesystem::remove(entry.path());
    }
}

}  // namespace
}  // namespace tallyvox::testing
