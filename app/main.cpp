#include <unistd.h>

#include <iostream>
#include <new>
#include <optional>
#include <span>
#include <system_error>

#include "app/command_line.hpp"
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/posix_report_platform.hpp"
#include "run/run_ending.hpp"
#include "run/run_program.hpp"
#include "run/script_report.hpp"

namespace {

int reportNoMemoryAtStart() {
    const int exitCode = tallyvox::run::reportNoMemoryForThePlatform([](std::string_view report) {
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, report.data(), report.size());
    });
    if (!::isatty(STDOUT_FILENO)) {
        constexpr std::string_view kLine = "tallyvox: Out of memory\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine.data(), kLine.size());
    }
    return exitCode;
}

// A stream the caller closed is not a stream the answer or the report could
// go to: told as grep tells it, not taken as /dev/null, which the platform
// has put there meanwhile. The form takes /dev/null as given.
std::optional<int> refuseClosedStreams(const tallyvox::app::CommandLine& commandLine,
                                       const tallyvox::platform::posix::ClosedStandardDescriptors& closed) {
    using tallyvox::app::CommandLineAction;
    const bool writes = commandLine.action == CommandLineAction::Report ||
                        commandLine.action == CommandLineAction::ShowHelp ||
                        commandLine.action == CommandLineAction::ShowVersion;
    const char* refusal = nullptr;
    if (writes && closed.output) refusal = "tallyvox: cannot write to standard output: Bad file descriptor\n";
    const bool readsInput = commandLine.action == CommandLineAction::Report &&
                            commandLine.report.answerFile == tallyvox::run::kStandardInputName;
    if (refusal == nullptr && readsInput && closed.input) refusal = "tallyvox: standard input: Bad file descriptor\n";
    if (refusal == nullptr) return std::nullopt;
    std::cerr << refusal << std::flush;
    return tallyvox::run::kExitFailed;
}

int runTheReport(const tallyvox::run::ReportRequest& request) {
    int exitCode = 0;
    {
        tallyvox::platform::posix::PosixReportPlatform platform;
        exitCode = tallyvox::run::runReport(request, platform);
    }
    if (exitCode == tallyvox::run::kExitOutputReaderGone) return tallyvox::platform::posix::endByBrokenPipe();
    return exitCode;
}

// The standard streams the caller left closed, as the start found them.
tallyvox::platform::posix::ClosedStandardDescriptors closedStreams{};

int runTallyvox(int argc, char* argv[]) {
    // Answered before the platform is built: --help, --version and a usage
    // error open no terminal and start no sound, and neither does the report.
    const std::span<const char* const> arguments(argv + 1, std::size_t(argc > 0 ? argc - 1 : 0));
    const tallyvox::app::CommandLine commandLine = tallyvox::app::parseCommandLine(arguments);
    if (const auto refused = refuseClosedStreams(commandLine, closedStreams)) return *refused;
    if (const auto exitCode = tallyvox::app::answerCommandLine(commandLine, std::cout, std::cerr)) return *exitCode;
    if (commandLine.action == tallyvox::app::CommandLineAction::Report) return runTheReport(commandLine.report);

    if (const auto reason = tallyvox::platform::posix::missingTerminalReason()) {
        std::cerr << "tallyvox: " << *reason << '\n';
        return tallyvox::run::exitCodeOfARefusedStart();
    }

    std::optional<tallyvox::platform::posix::PosixPlatform> platform;
    try {
        platform.emplace();
    } catch (const std::bad_alloc&) {
        return reportNoMemoryAtStart();
    } catch (const std::system_error&) {
        // A thread the run cannot do without (the tone timer) that the system
        // would not make, for lack of memory or by its rules (EPERM, EINVAL).
        return reportNoMemoryAtStart();
    }
    return tallyvox::run::runProgram(*platform);
}

}  // namespace

// A stack limit of a few kilobytes (ulimit -s) would leave the run too little
// on the main thread: the run then goes on a thread of a usual stack's size.
int main(int argc, char* argv[]) {
    closedStreams = tallyvox::platform::posix::openClosedStandardDescriptors();
    tallyvox::platform::posix::fixThreadStackSize();
    return tallyvox::platform::posix::runWithEnoughStack(runTallyvox, argc, argv);
}
