// Held runs where the sound or the threads fail the run: a stack limit of a
// few kilobytes with a real sound server, threads the system will not make, a
// sound library whose pause blocks for good, a sound client that complains
// under a memory limit. The run goes on silent, or says "Out of memory",
// ends on time, and its terminal is as it found it.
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
#include "terminal/private_pulseaudio.hpp"

namespace tallyvox::testing {
namespace {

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
                    withoutLeakCheckUnderTrace(options);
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

}  // namespace
}  // namespace tallyvox::testing
