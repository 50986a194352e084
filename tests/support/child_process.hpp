// A program a test starts: in a session and process group of its own, with no
// controlling terminal, its streams on files or a pipe, its environment changed
// as asked. Whatever ends the test, the whole group goes with it: the
// destructor kills it, and the kernel does if the test process dies first.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/launch.hpp"

namespace tallyvox::testing {

struct ChildOptions {
    std::vector<std::string> command;  // the program, looked up on PATH, and its arguments
    EnvironmentChanges environment;    // variables set for it (an empty value removes one)
    std::string directory;             // where it runs; the test's own when empty
    bool inputFromPipe = false;        // else its standard input is /dev/null
    std::string outputPath;            // its standard output, /dev/null when empty
    std::string errorsPath;            // its standard error, /dev/null when empty (or the output's file)
};

class ChildProcess {
public:
    explicit ChildProcess(const ChildOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Pre: started with inputFromPipe.
    void writeInput(std::string_view bytes);
    void closeInput();

    // The wait status once it has ended, or nothing when it runs on past the timeout.
    std::optional<int> waitExit(std::chrono::milliseconds timeout);
    // Sends the signal to the whole group and waits for the end, killing it past the timeout.
    std::optional<int> stop(int signal, std::chrono::milliseconds timeout);
    // Sends the signal to the whole group and goes on (SIGSTOP, SIGCONT).
    void signalGroup(int signal) const;

private:
    pid_t pid_ = -1;
    int inputFd_ = -1;
    std::optional<int> status_;
};

// A wait status as a test failure shows it: "exit 0", "signal 9".
std::string describeStatus(int status);

}  // namespace tallyvox::testing
