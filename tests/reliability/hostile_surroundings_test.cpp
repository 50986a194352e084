// Whole runs in hostile surroundings: random bytes typed into every field,
// a terminal resized a hundred times during the scan, a standard output that
// takes nothing (a closed pipe, a full disk). Each run ends by itself with
// one of the program's own endings, never killed by a signal.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "answer_files.hpp"
#include "program_process.hpp"
#include "run_outcome.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {
namespace {

const std::string kCallers = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal/CALLERS.TXT";
const std::vector<std::pair<std::string, std::string>> kSilentAudio = {{"SDL_AUDIODRIVER", "dummy"}};
constexpr std::string_view kShowCursor = "\x1b[?25h";  // the program waits for a key

// The texts by which a run that did not end normally tells how it ended.
const std::string kEndings[] = {
    "*Break*",           "Input past end of file", "File not found",        "Bad file name",
    "Path not found",    "Path/File access error", "Device unavailable",    "Bad file mode",
    "Permission denied", "Device I/O error",       "Illegal function call", "Bad file name or number",
};

bool endsKnownly(const ProgramResult& run) {
    if (!run.finished || !WIFEXITED(run.status)) return false;
    if (run.says(kClosingMessage)) return WEXITSTATUS(run.status) == kExitNormal;
    for (const std::string& ending : kEndings)
        if (run.says(ending))
            return WEXITSTATUS(run.status) == (ending == "*Break*" ? kExitAfterBreak : kExitAfterFailure);
    return false;
}

ProgramOptions inFolder(const TempDirectory& folder) {
    ProgramOptions options;
    options.directory = folder.path().string();
    options.environment = kSilentAudio;
    return options;
}

std::string randomBytes(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
}

TEST(HostileSurroundings, RandomBytesTypedIntoEveryField) {
    TempDirectory folder;
    std::filesystem::copy_file(kCallers, folder.path() / "CALLERS.TXT");
    std::mt19937 random(1414);
    for (int attempt = 0; attempt < 12; ++attempt) {
        // From a redirected input: the bytes as keys, then its end.
        ProgramOptions options = inFolder(folder);
        options.inputBytes = randomBytes(random, 64 + random() % 2000);
        const ProgramResult redirected = runWholeProgram(options);
        EXPECT_TRUE(endsKnownly(redirected)) << "attempt " << attempt << ": status " << redirected.status << "\n"
                                             << redirected.output.substr(0, 400);
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        // On a terminal: the bytes through the key decoder, then now and then a V and
        // Enter, which ends any field (an empty one is asked again), a pause or the closing wait.
        ProgramOptions options = inFolder(folder);
        options.terminal = true;
        options.output = StandardOutput::Terminal;
        const std::string keys = randomBytes(random, 200 + random() % 400);
        bool typed = false;
        auto lastKeys = std::chrono::steady_clock::now();
        const ProgramResult onTerminal = runWholeProgram(options, [&](const RunningProgram& running) -> std::string {
            if (running.terminalBytes.find(kShowCursor) == std::string::npos) return "";
            if (!typed) return typed = true, keys;
            if (std::chrono::steady_clock::now() - lastKeys < std::chrono::milliseconds(100)) return "";
            lastKeys = std::chrono::steady_clock::now();
            return "V\r";
        });
        EXPECT_TRUE(onTerminal.finished && WIFEXITED(onTerminal.status)) << "attempt " << attempt << ": status " << onTerminal.status;
    }
}

TEST(HostileSurroundings, ATerminalResizedAHundredTimesDuringTheScan) {
    TempDirectory folder;
    const std::string path = (folder.path() / "RESIZED.TXT").string();
    // Carriage returns are the slowest bytes to scan: the storm falls well within the scan.
    // A sanitized build takes about 2 µs an item, so 4 MB is still seconds of scan.
    writeRepeated(path, "\r", kSanitized ? 4u << 20 : 128u << 20);
    {
        std::ofstream file(path, std::ios::binary | std::ios::app);
        file << entry32(2, "08-15-90") << entry32(3, "09-15-90") << entry32(4, "10-15-90");
    }
    ProgramOptions options = inFolder(folder);
    options.terminal = true;
    options.output = StandardOutput::Terminal;
    bool typed = false;
    int resizes = 0;
    const ProgramResult run = runWholeProgram(options, [&](const RunningProgram& running) -> std::string {
        if (!typed) {
            if (running.terminalBytes.find(kShowCursor) == std::string::npos) return "";
            typed = true;
            return "RESIZED.TXT\r08-01-90\rV\r";
        }
        if (resizes == 100 || readOffset(running.pid, path).value_or(0) == 0) return "";
        // Larger, too small for the picture, back: a hundred times, ending at 80x25.
        const winsize sizes[] = {{30, 100, 0, 0}, {10, 40, 0, 0}, {25, 80, 0, 0}, {24, 80, 0, 0}};
        for (; resizes < 100; ++resizes) {
            const winsize size = resizes == 99 ? winsize{25, 80, 0, 0} : sizes[resizes % 4];
            ::ioctl(running.masterFd, TIOCSWINSZ, &size);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return "";
    });
    EXPECT_EQ(resizes, 100);
    EXPECT_TRUE(run.exitedWith(kExitNormal)) << "status " << run.status;
    // The picture is drawn again after the last notice, with the count.
    const std::size_t lastNotice = run.terminal.rfind("TALLYVOX needs 80x25");
    const std::size_t count = run.terminal.rfind(countLine(3, "08-01-90"));
    ASSERT_NE(count, std::string::npos);
    EXPECT_TRUE(lastNotice == std::string::npos || lastNotice < count);
    EXPECT_GT(run.terminal.rfind(kClosingMessage), count);
}

// A report that could not be written is no success: exit code 1, and the
// reason on standard error, the failure's own line first when there was one.
TEST(HostileSurroundings, AStandardOutputThatTakesNothing) {
    TempDirectory folder;
    std::filesystem::copy_file(kCallers, folder.path() / "CALLERS.TXT");
    const std::string kLost = "tallyvox: cannot write to standard output: ";
    const struct {
        bool terminal;
        StandardOutput output;
        std::string keys;
        std::string errors;  // what standard error begins with
    } runs[] = {
        {false, StandardOutput::ClosedPipe, "CALLERS.TXT\r08-01-90\rV\r", kLost + "Broken pipe\n"},
        {false, StandardOutput::DevFull, "CALLERS.TXT\r08-01-90\rV\r", kLost + "No space left on device\n"},
        {false, StandardOutput::ClosedPipe, "NOSUCH.TXT\r08-01-90\rV\r", "tallyvox: File not found\n" + kLost},
        {false, StandardOutput::DevFull, "NOSUCH.TXT\r08-01-90\rV\r", "tallyvox: File not found\n" + kLost},
        {true, StandardOutput::ClosedPipe, "CALLERS.TXT\r08-01-90\rV\r", kLost + "Broken pipe\n"},
        {true, StandardOutput::DevFull, "CALLERS.TXT\r08-01-90\rV\r", kLost + "No space left on device\n"},
        {true, StandardOutput::ClosedPipe, "NOSUCH.TXT\r08-01-90\rV\r", "tallyvox: File not found\n" + kLost},
    };
    for (const auto& each : runs) {
        ProgramOptions options = inFolder(folder);
        options.terminal = each.terminal;
        options.output = each.output;
        if (!each.terminal) options.inputBytes = each.keys;
        const ProgramResult run = runWholeProgram(options, typeWhenShown({{std::string(kShowCursor), each.keys}}));
        const std::string which = std::string(each.terminal ? "terminal, " : "") +
                                  (each.output == StandardOutput::ClosedPipe ? "closed pipe, " : "/dev/full, ") + each.keys;
        EXPECT_FALSE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGPIPE) << which;
        EXPECT_TRUE(run.exitedWith(kExitAfterFailure)) << which << ": status " << run.status;
        EXPECT_TRUE(run.errors.starts_with(each.errors)) << which << ": " << run.errors;
    }
}

}  // namespace
}  // namespace tallyvox::testing
