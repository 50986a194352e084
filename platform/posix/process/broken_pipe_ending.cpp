/*
 * Ends the process by SIGPIPE unless that signal is ignored, in which case it writes one line to
 * standard error and returns 1.
 */
#include "platform/posix/process/broken_pipe_ending.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tallyvox::platform::posix {

int endByBrokenPipe() {
    struct sigaction now{};
    ::sigaction(SIGPIPE, nullptr, &now);
    if (now.sa_handler != SIG_IGN) {
        struct sigaction byDefault{};
        // Replaces a handler still installed, which the raise below would otherwise call instead
        // of ending the process.
        byDefault.sa_handler = SIG_DFL;
        ::sigemptyset(&byDefault.sa_mask);
        ::sigaction(SIGPIPE, &byDefault, nullptr);
        sigset_t pipeOnly;
        ::sigemptyset(&pipeOnly);
        ::sigaddset(&pipeOnly, SIGPIPE);
        ::pthread_sigmask(SIG_UNBLOCK, &pipeOnly, nullptr);  // a blocked one would only wait
        ::raise(SIGPIPE);
    }
    // EPIPE is named outright, as errno may have changed since the failed write.
    const std::string line = std::string("tallyvox: cannot write to standard output: ") + std::strerror(EPIPE) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    return 1;
}

}  // namespace tallyvox::platform::posix
