/*
 * Starts a program through launch with its streams already opened, feeds its input pipe, and waits
 * for it or kills it. The constructor keeps only the process id and the pipe's write end. waitExit
 * is the one place that reaps the child and fills status_; stop, signalGroup and the destructor
 * look at status_ first, because a reaped process id may be given to another process.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

namespace tallyvox::testing {
namespace {

int openOrNull(const std::string& path, int flags) {
    return ::open(path.empty() ? "/dev/null" : path.c_str(), flags | O_CLOEXEC, 0644);
}

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) {
    int input[2] = {-1, -1};
    // Close-on-exec keeps the write end out of the started program; holding a copy itself, it
    // would never see the end of its input.
    if (options.inputFromPipe && pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int inFd = options.inputFromPipe ? input[0] : openOrNull("", O_RDONLY);
    const int outFd = openOrNull(options.outputPath, O_WRONLY | O_CREAT | O_TRUNC);
    // Both streams into one file share one offset, so neither writes over the other.
    const bool errorsWithOutput = !options.errorsPath.empty() && options.errorsPath == options.outputPath;
    const int errFd = errorsWithOutput ? ::fcntl(outFd, F_DUPFD_CLOEXEC, 0)
                                       : openOrNull(options.errorsPath, O_WRONLY | O_CREAT | O_TRUNC);
    LaunchPlan plan;
    plan.command = options.command;
    plan.environment = options.environment;
    plan.directory = options.directory;
    plan.input = inFd;
    plan.output = outFd;
    plan.errors = errFd;
    try {
        pid_ = launch(plan);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the descriptors are closed
        // here. Without a pipe input[1] is -1, and closing that merely fails.
        for (const int fd : {input[1], inFd, outFd, errFd}) ::close(fd);
        throw;
    }
    ::close(inFd);
    ::close(outFd);
    ::close(errFd);
    // Stays -1 when the input is /dev/null, which turns writeInput and closeInput into no-ops.
    inputFd_ = input[1];
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (!status_) stop(SIGKILL, std::chrono::milliseconds(2000));
}

// A child that has already ended makes the write fail instead of raising SIGPIPE.
void ChildProcess::writeInput(std::string_view bytes) {
    struct sigaction ignore {}, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    while (!bytes.empty() && inputFd_ >= 0) {
        // A pipe may take only part of the bytes: if 4 of 10 are written, the next round offers
        // the other 6. An error drops the rest without a report.
        const ssize_t written = ::write(inputFd_, bytes.data(), bytes.size());
        if (written <= 0) break;
        bytes.remove_prefix(std::size_t(written));
    }
    sigaction(SIGPIPE, &old, nullptr);
}

void ChildProcess::closeInput() {
    if (inputFd_ >= 0) ::close(inputFd_);
    inputFd_ = -1;
}

// Polls every 2 ms without blocking. A zero timeout still makes one try, and a later call returns
// the stored status at once.
std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const pid_t reaped = waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_) status_ = status;
        else if (std::chrono::steady_clock::now() >= giveUp) break;
        else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return status_;
}

// May take up to two seconds beyond the timeout, and returns nothing if even SIGKILL has not ended
// the child by then.
std::optional<int> ChildProcess::stop(int signal, std::chrono::milliseconds timeout) {
    if (status_) return status_;
    kill(-pid_, signal);  // the group: the child is its leader
    if (!waitExit(timeout)) {
        kill(-pid_, SIGKILL);
        waitExit(std::chrono::milliseconds(2000));
    }
    return status_;
}

void ChildProcess::signalGroup(int signal) const {
    if (!status_) kill(-pid_, signal);
}

// Takes the raw wait status, not an exit code: on Linux 256 gives "exit 1", and 9 gives "signal 9"
// with the signal's name.
std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "status " + std::to_string(status);
}

}  // namespace tallyvox::testing
