#include <unistd.h>

#include <iostream>
#include <new>
#include <optional>
#include <span>
#include <system_error>

#include "app/command_line.hpp"
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/posix_report_platform.hpp"
#include "run/run_program.hpp"
#include "run/script_report.hpp"

namespace {

// On standard output as every report; on standard error as well when
// standard output is not the terminal, as every failure is told.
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

}  // namespace

namespace {

int runTallyvox(int argc, char* argv[]) {
    // Answered before the platform is built: --help, --version and a usage
    // error open no terminal and start no sound, and neither does the report.
    const std::span<const char* const> arguments(argv + 1, std::size_t(argc > 0 ? argc - 1 : 0));
    const tallyvox::app::CommandLine commandLine = tallyvox::app::parseCommandLine(arguments);
    if (const auto exitCode = tallyvox::app::answerCommandLine(commandLine, std::cout, std::cerr)) return *exitCode;
    if (commandLine.action == tallyvox::app::CommandLineAction::Report) {
        tallyvox::platform::posix::PosixReportPlatform platform;
        return tallyvox::run::runReport(commandLine.report, platform);
    }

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
    tallyvox::platform::posix::openClosedStandardDescriptors();
    tallyvox::platform::posix::fixThreadStackSize();
    return tallyvox::platform::posix::runWithEnoughStack(runTallyvox, argc, argv);
}
