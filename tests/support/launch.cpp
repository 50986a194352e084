#include "support/launch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>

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
    // The last change of a name is the one that holds.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        bool changedAgain = false;
        for (std::size_t later = i + 1; later < changes.size(); ++later)
            changedAgain = changedAgain || changes[later].first == changes[i].first;
        if (!changedAgain && !changes[i].second.empty()) entries.push_back(changes[i].first + "=" + changes[i].second);
    }
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

[[noreturn]] void childFails(std::string_view what) {
    [[maybe_unused]] const auto written = ::write(2, what.data(), what.size());
    ::_exit(127);
}

}  // namespace

pid_t launch(const LaunchPlan& plan) {
    std::vector<std::string> command = plan.command;
    std::vector<std::string> environment = changedEnvironment(plan.environment);
    const std::vector<char*> argv = pointersTo(command);
    const std::vector<char*> envp = pointersTo(environment);
    const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(nowhere);
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // Killed with the test process, even when that dies of SIGKILL.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(126);
        ::setsid();
        if (plan.controllingTerminal >= 0 && ::ioctl(plan.controllingTerminal, TIOCSCTTY, 0) != 0)
            childFails("no controlling terminal\n");
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);  // the crash signals of the tests leave no core file behind
        ::signal(SIGPIPE, SIG_DFL);
        // Standard error first: a failure below still has somewhere to go.
        ::dup2(plan.errors >= 0 ? plan.errors : nowhere, 2);
        ::dup2(plan.input >= 0 ? plan.input : nowhere, 0);
        ::dup2(plan.output >= 0 ? plan.output : nowhere, 1);
        for (const int fd : plan.closedDescriptors) ::close(fd);
        if (plan.addressSpaceBytes) {
            const rlimit limit{*plan.addressSpaceBytes, *plan.addressSpaceBytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (!plan.directory.empty() && ::chdir(plan.directory.c_str()) != 0) childFails("no directory\n");
        ::execvpe(argv[0], argv.data(), envp.data());
        childFails("exec failed\n");
    }
    ::close(nowhere);
    return child;
}

}  // namespace tallyvox::testing
