// Whole runs of the real program where what it says must be what happened: a
// count far beyond what a single-precision value holds, a relative name in a
// folder removed under the program, a name with a letter beyond ASCII given by
// a script or typed at a terminal, no file handle free for a file that is
// there. Each run ends by itself within its bound with its exit code and its
// message.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "answer_files.hpp"
#include "program_process.hpp"
#include "run_outcome.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {
namespace {

const std::vector<std::pair<std::string, std::string>> kSilentAudio = {{"SDL_AUDIODRIVER", "dummy"}};
constexpr std::string_view kShowCursor = "\x1b[?25h";  // the program waits for a key

const std::string kTwoEntries = "From: ADAMS\r\n09-01-90\r\nFrom: BAKER\r\n10-01-90\r\n";

// One selected entry in 9 bytes (From:, the date item 0, CR LF): the least a
// run must read and print to count it.
const std::string kSmallestEntry = "From:,0\r\n";
constexpr std::uint64_t kBeyondAFloatsCount = (1u << 24) + 3;  // a float stops at 1 << 24

constexpr int kNeverStarted = 127;  // the shell's code for a program that could not be run

// A shell that sets the scene, then becomes the program.
std::vector<std::string> shellFirst(const std::string& command) {
    return {"/bin/sh", "-c", command + " && exec \"$@\"", "sh"};
}

struct Row {
    std::string name;
    std::function<ProgramOptions(const TempDirectory&)> scene;
    int exitCode;
    std::string message;  // a text the run shows
    std::chrono::seconds bound;
};

ProgramOptions inFolder(const TempDirectory& folder, const std::string& keys) {
    ProgramOptions options;
    options.directory = folder.path().string();
    options.environment = kSilentAudio;
    options.inputBytes = keys;
    return options;
}

// Typed at a terminal, its closing wait after a failure answered by a key.
ProgramResult runOnATerminal(const ProgramOptions& options, const std::string& keys) {
    const TerminalScript typeTheRun = typeWhenShown({{std::string(kShowCursor), keys}});
    auto lastKey = std::chrono::steady_clock::now();
    return runWholeProgram(options, [&](const RunningProgram& running) -> std::string {
        if (running.terminalBytes.find("Hit any key to return to system") == std::string::npos)
            return typeTheRun(running);
        if (std::chrono::steady_clock::now() - lastKey < std::chrono::milliseconds(50)) return "";
        lastKey = std::chrono::steady_clock::now();
        return " ";
    });
}

// The table: the scene, the exit code, the message, the bound.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"a count beyond 16,777,216 stays exact",
         [](const TempDirectory& folder) {
             writeRepeated((folder.path() / "BIG.TXT").string(), kSmallestEntry,
                           kBeyondAFloatsCount * kSmallestEntry.size());
             ProgramOptions options = inFolder(folder, "BIG.TXT\r0\rP\r");
             options.environment.emplace_back("TALLYVOX_PRINTER", "/dev/null");
             options.output = StandardOutput::Tail;  // two status texts for each of 16 million entries
             return options;
         },
         kExitNormal, countLine(int(kBeyondAFloatsCount), "0"), std::chrono::seconds(300)},
        {"a relative name in a removed folder",
         [](const TempDirectory& folder) {
             folder.write("CALLERS.TXT", kTwoEntries);
             std::filesystem::create_directory(folder.path() / "gone");
             ProgramOptions options = inFolder(folder, "CALLERS.TXT\r08-01-90\rV\r");
             options.directory = (folder.path() / "gone").string();
             options.wrapper = shellFirst("rmdir \"$PWD\"");
             return options;
         },
         kExitAfterFailure, "Path not found", std::chrono::seconds(20)},
        {"a full name in a removed folder",
         [](const TempDirectory& folder) {
             const std::string path = folder.write("CALLERS.TXT", kTwoEntries);
             std::filesystem::create_directory(folder.path() / "gone");
             ProgramOptions options = inFolder(folder, path + "\r08-01-90\rV\r");
             options.directory = (folder.path() / "gone").string();
             options.wrapper = shellFirst("rmdir \"$PWD\"");
             return options;
         },
         kExitNormal, countLine(2, "08-01-90"), std::chrono::seconds(20)},
        {"a name given in UTF-8 by a script",
         [](const TempDirectory& folder) {
             folder.write("\xC3\xBC" "ber.txt", kTwoEntries);  // über.txt
             return inFolder(folder, "\xC3\xBC" "ber.txt\r08-01-90\rV\r");
         },
         kExitNormal, countLine(2, "08-01-90"), std::chrono::seconds(20)},
    };
    return table;
}

// A run on a file of millions of entries takes minutes; the rest take a second.
constexpr std::chrono::seconds kShortBound{60};

void runRows(bool longOnes) {
    for (const Row& row : rows()) {
        if ((row.bound > kShortBound) != longOnes) continue;
        TempDirectory folder;
        ProgramOptions options = row.scene(folder);
        options.timeout = row.bound;
        const ProgramResult run = runWholeProgram(options);
        EXPECT_TRUE(run.exitedWith(row.exitCode))
            << row.name << ": status " << run.status << ", finished " << run.finished << " after "
            << run.elapsed.count() << " ms";
        EXPECT_TRUE(run.says(row.message))
            << row.name << ": " << run.output.substr(run.output.size() > 300 ? run.output.size() - 300 : 0);
    }
}

TEST(MisleadingMessages, EachRunSaysWhatHappened) { runRows(false); }

TEST(MisleadingMessages, LongRunsSayWhatHappened) {
    // Under a sanitizer tens of millions of entries would take the better part
    // of an hour; the count's text has its own table of cases.
    if (kSanitized) GTEST_SKIP() << "too slow under a sanitizer";
    runRows(true);
}

// How many descriptors the program holds when it opens the answer file depends
// on its surroundings (a wake pipe, the sound library), so every limit from
// none free at the start to some to spare is tried: each run either ends
// normally or says "Too many files", never that the file is not there.
TEST(MisleadingMessages, WithNoHandleFreeAFileThatIsThereIsTooManyFiles) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's runtime needs descriptors of its own";
    for (const std::string name : {"CALLERS.TXT", "callers.txt"}) {  // as it stands; matched without regard to case
        TempDirectory folder;
        folder.write(name, kTwoEntries);
        // How many handles the program holds when it opens the file depends on
        // its threads' timing, so one sweep may step over the one limit that
        // leaves the open without a handle: sweep again, at most three times.
        int tooMany = 0;
        for (int sweep = 0; sweep < 3 && tooMany == 0; ++sweep) {
            for (int limit = 3; limit <= 12; ++limit) {
                ProgramOptions options = inFolder(folder, name + "\r08-01-90\rV\r");
                // Only the standard streams are handed on, as from a shell.
                options.wrapper = shellFirst("exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n " + std::to_string(limit));
                options.timeout = std::chrono::seconds(20);
                const ProgramResult run = runWholeProgram(options);
                const std::string at = name + " with ulimit -n " + std::to_string(limit);
                EXPECT_FALSE(run.says("File not found")) << at;
                if (run.exitedWith(kNeverStarted)) continue;  // the loader itself found no handle for a library
                if (run.says("Too many files")) {
                    ++tooMany;
                    EXPECT_TRUE(run.exitedWith(kExitAfterFailure)) << at << ": status " << run.status;
                } else {
                    EXPECT_TRUE(run.exitedWith(kExitNormal)) << at << ": status " << run.status << "\n" << run.output;
                    EXPECT_TRUE(run.says(countLine(2, "08-01-90"))) << at;
                }
            }
        }
        EXPECT_GT(tooMany, 0) << name << ": no limit left the open without a handle";
    }
}

TEST(MisleadingMessages, ALetterBeyondAsciiTypedAtATerminalFindsTheFile) {
    TempDirectory folder;
    folder.write("\xC3\xBC" "ber.txt", kTwoEntries);  // über.txt, as the file system names it
    ProgramOptions options;
    options.directory = folder.path().string();
    options.environment = kSilentAudio;
    options.terminal = true;
    options.output = StandardOutput::Terminal;
    options.timeout = std::chrono::seconds(20);
    // The terminal sends ü in UTF-8; the keyboard hands it on as code page 437's 0x81.
    const ProgramResult run = runOnATerminal(options, "\xC3\xBC" "ber.txt\r08-01-90\rV\r");
    EXPECT_TRUE(run.exitedWith(kExitNormal)) << "status " << run.status << ", finished " << run.finished;
    EXPECT_TRUE(run.says(kClosingMessage));
    EXPECT_FALSE(run.says("File not found"));
}

}  // namespace
}  // namespace tallyvox::testing
