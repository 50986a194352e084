#include "support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tallyvox::testing {
namespace {

// The test's environment with the changes made: built before the fork, as
// nothing may allocate between fork and exec.
std::vector<std::string> changedEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        bool changed = false;
        for (const auto& [name, value] : changes) changed = changed || text.substr(0, name.size() + 1) == name + "=";
        if (!changed) entries.emplace_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) entries.push_back(name + "=" + value);
    }
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

int openOrNull(const std::string& path, int flags) {
    return ::open(path.empty() ? "/dev/null" : path.c_str(), flags | O_CLOEXEC, 0644);
}

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options) {
    std::vector<std::string> command = options.command;
    std::vector<std::string> environment = changedEnvironment(options.environment);
    const std::vector<char*> argv = pointersTo(command);
    const std::vector<char*> envp = pointersTo(environment);

    int input[2] = {-1, -1};
    if (options.inputFromPipe && pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int inFd = options.inputFromPipe ? input[0] : openOrNull("", O_RDONLY);
    const int outFd = openOrNull(options.outputPath, O_WRONLY | O_CREAT | O_TRUNC);
    // Both streams into one file share one offset, so neither writes over the other.
    const bool errorsWithOutput = !options.errorsPath.empty() && options.errorsPath == options.outputPath;
    const int errFd = errorsWithOutput ? ::fcntl(outFd, F_DUPFD_CLOEXEC, 0)
                                       : openOrNull(options.errorsPath, O_WRONLY | O_CREAT | O_TRUNC);
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Killed with the test process, even when that dies of SIGKILL.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(126);
        setsid();  // no controlling terminal: the program cannot reach the test's own
        dup2(inFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::close(inFd);
    ::close(outFd);
    ::close(errFd);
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

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "status " + std::to_string(status);
}

}  // namespace tallyvox::testing
