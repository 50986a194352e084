/*
 * Runs the program once as a child process and gathers what it wrote, how it ended and how long it
 * took. The streams are made first and handed to launch in a plan; then one loop in this process
 * checks for the child's end, checks the deadline, reads what has arrived and lets the script
 * answer with keys. After the loop the process group is killed, the remaining bytes are drained
 * and the files are read back. The master descriptor is shared by the loop, the script's hangUp
 * and the final reading of modes, with -1 meaning it is closed.
 */
#include "program_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>

#include "support/launch.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::string readWhole(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Closes a descriptor at the end of its scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { reset(); }
    // Setting -1 lets a descriptor be closed early and again by the destructor without hitting a
    // number since reused.
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Reads what the terminal and the output pipe have (each -1 when there is
// none), waiting up to waitMs for something; true when anything was read.
bool readAvailable(int terminal, int output, ProgramResult& result, int waitMs) {
    // poll skips negative descriptors, so a missing stream keeps its slot and reports no events.
    pollfd ready[2] = {{terminal, POLLIN, 0}, {output, POLLIN, 0}};
    if (terminal < 0 && output < 0) {
        ::usleep(useconds_t(waitMs) * 1000);
        return false;
    }
    // A timeout and a failed or interrupted poll both count as nothing read.
    if (::poll(ready, 2, waitMs) <= 0) return false;
    bool any = false;
    char buffer[65536];
    if (ready[0].revents & POLLIN) {
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got > 0) result.terminal.append(buffer, std::size_t(got)), any = true;
    }
    if (ready[1].revents & POLLIN) {
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got > 0) {
            result.output.append(buffer, std::size_t(got));
            // Trimming waits until twice the tail has gathered, so the costly move is rare: at
            // 2,097,153 bytes the first 1,048,577 go and 1,048,576 stay. The final output may
            // therefore hold up to 2 MiB.
            if (result.output.size() > 2 * kTailBytes) result.output.erase(0, result.output.size() - kTailBytes);
            any = true;
        }
    }
    return any;
}

}  // namespace

// A run stopped at its deadline fails this for every code, even if it exited just before the kill.
bool ProgramResult::exitedWith(int code) const { return finished && WIFEXITED(status) && WEXITSTATUS(status) == code; }

bool ProgramResult::says(const std::string& text) const {
    return output.find(text) != std::string::npos || terminal.find(text) != std::string::npos;
}

ProgramResult runWholeProgram(const ProgramOptions& options, const TerminalScript& script) {
    TempDirectory scratch;
    const std::string inputPath = (scratch.path() / "input").string();
    if (options.inputBytes) scratch.write("input", *options.inputBytes);
    const std::string outputPath = options.outputPath.empty() ? (scratch.path() / "output").string() : options.outputPath;
    const std::string errorsPath = (scratch.path() / "errors").string();

    Descriptor master, slave, pipeRead, pipeWrite;
    if (options.terminal) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(options.rows);
        size.ws_col = static_cast<unsigned short>(options.columns);
        if (::openpty(&master.fd, &slave.fd, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
        ::fcntl(master.fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave.fd, F_SETFD, FD_CLOEXEC);
    }
    ProgramResult result;
    if (options.terminal) ::tcgetattr(slave.fd, &result.modesBefore);
    if (options.output == StandardOutput::ClosedPipe || options.output == StandardOutput::Tail ||
        options.output == StandardOutput::UnreadPipe) {
        int ends[2];
        // Close-on-exec keeps a stray reading end out of the program; holding one itself, it would
        // get no broken pipe from ClosedPipe.
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        pipeRead.fd = ends[0];
        pipeWrite.fd = ends[1];
        if (options.output == StandardOutput::ClosedPipe) {
            ::close(pipeRead.fd);  // nobody will ever read
            pipeRead.fd = -1;
        }
    }
    LaunchPlan plan;
    plan.command = options.wrapper;
    // The wrapper comes first because it receives the program and its arguments as its own
    // trailing arguments.
    plan.command.emplace_back(TALLYVOX_BINARY);
    plan.command.insert(plan.command.end(), options.arguments.begin(), options.arguments.end());
    plan.environment = options.environment;
    plan.directory = options.directory;
    if (options.terminal && options.controllingTerminal) plan.controllingTerminal = slave.fd;
    plan.closedDescriptors = options.closedDescriptors;
    plan.addressSpaceBytes = options.addressSpaceBytes;
    // Standard error goes to a file of the test's, read back after the run.
    Descriptor input, opened, errors;
    if (options.errorsToTerminal && options.terminal) {
        plan.errors = slave.fd;
    } else {
        errors.fd = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        plan.errors = errors.fd;
    }
    if (options.inputBytes) input.fd = ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
    int out = -1;
    switch (options.output) {
        case StandardOutput::File:
            out = opened.fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            break;
        case StandardOutput::Terminal: out = slave.fd; break;
        case StandardOutput::ClosedPipe:
        case StandardOutput::Tail:
        case StandardOutput::UnreadPipe: out = pipeWrite.fd; break;
        case StandardOutput::DevFull: out = opened.fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC); break;
        case StandardOutput::DevNull: break;
    }
    if ((options.inputBytes && input.fd < 0) || (options.output != StandardOutput::DevNull && out < 0))
        throw std::runtime_error("standard streams not set up");
    // Given bytes win over the terminal, which can still be the controlling one; with neither, the
    // plan gets -1.
    plan.input = options.inputBytes ? input.fd : options.terminal ? slave.fd : -1;
    plan.output = out;

    const auto started = Clock::now();
    const pid_t child = launch(plan);
    slave.reset();
    pipeWrite.reset();

    // Going through reset leaves master.fd at -1, so later reads, key writes and the mode query
    // skip the closed terminal.
    const std::function<void()> hangUp = [&master] { master.reset(); };
    // Held, never read: the program's writes fill it and then wait.
    const int unread = options.output == StandardOutput::UnreadPipe ? std::exchange(pipeRead.fd, -1) : -1;
    const Descriptor unreadEnd{unread};  // closed once the run is over
    const auto deadline = started + options.timeout;
    int status = 0;
    for (;;) {
        // Asked before the deadline check, so a program that has already ended counts as finished
        // even when time is up.
        const pid_t done = ::wait4(child, &status, WNOHANG, &result.usage);
        if (done == child) {
            result.finished = true;
            break;
        }
        if (Clock::now() >= deadline) break;
        readAvailable(master.fd, pipeRead.fd, result, 5);
        if (script) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
            const std::string keys = script(RunningProgram{child, master.fd, result.terminal, elapsed, hangUp});
            // The descriptor is tested after the script has run, since the script may just have
            // hung up.
            if (!keys.empty() && master.fd >= 0) {
                [[maybe_unused]] const auto sent = ::write(master.fd, keys.data(), keys.size());
            }
        }
    }
    if (!result.finished) {
        ::kill(-child, SIGKILL);
        ::wait4(child, &status, 0, &result.usage);
    }
    // Whatever the run started in its process group goes with it.
    ::kill(-child, SIGKILL);
    // The master side tells the terminal's modes.
    result.modesAfterKnown = master.fd >= 0 && ::tcgetattr(master.fd, &result.modesAfter) == 0;
    // Bytes can still sit in the terminal or pipe after the end. Draining follows the group kill,
    // so a leftover process cannot keep feeding it.
    while (readAvailable(master.fd, pipeRead.fd, result, 0)) {
    }
    result.status = status;
    if (!(options.errorsToTerminal && options.terminal)) result.errors = readWhole(errorsPath);
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    if (options.output == StandardOutput::File) result.output = readWhole(outputPath);
    return result;
}

TerminalScript typeWhenShown(std::vector<std::pair<std::string, std::string>> steps) {
    // The position is shared because copying a std::function copies its captures; every copy of
    // the script goes on from the same step.
    auto next = std::make_shared<std::size_t>(0);
    return [steps = std::move(steps), next](const RunningProgram& running) -> std::string {
        // The search covers all bytes since the start, so two steps waiting for the same text fire
        // on successive calls, one step per call.
        if (*next >= steps.size() || running.terminalBytes.find(steps[*next].first) == std::string::npos) return "";
        return steps[(*next)++].second;
    };
}

}  // namespace tallyvox::testing
