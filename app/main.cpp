/*
 * Runs one of three ways through the program: an answer to the command line, the report, or the
 * form. The full platform is built only for the form, once the terminal check has passed. Running
 * out of memory or system resources during that step becomes a message and an exit code.
 */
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

int reportNoMemoryAtStart() {
    return tallyvox::run::reportNoMemoryForThePlatform([](std::string_view report) {
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, report.data(), report.size());
    });
}

bool isLackOfResources(const std::system_error& error) {
    return error.code() == std::errc::resource_unavailable_try_again || error.code() == std::errc::not_enough_memory;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Has to come first: the system hands out the lowest free descriptor, so a file opened while 1
    // is closed could become standard output.
    tallyvox::platform::posix::openClosedStandardDescriptors();

    // Answered before the platform is built: --help, --version and a usage
    // error open no terminal and start no sound, and neither does the report.
    const std::span<const char* const> arguments(argv + 1, std::size_t(argc > 0 ? argc - 1 : 0));
    const tallyvox::app::CommandLine commandLine = tallyvox::app::parseCommandLine(arguments);
    // Tests whether a code is present, not its value: the 0 after --help ends the program too.
    if (const auto exitCode = tallyvox::app::answerCommandLine(commandLine, std::cout, std::cerr)) return *exitCode;
    if (commandLine.action == tallyvox::app::CommandLineAction::Report) {
        tallyvox::platform::posix::PosixReportPlatform platform;
        return tallyvox::run::runReport(commandLine.report, platform);
    }

    if (const auto reason = tallyvox::platform::posix::missingTerminalReason()) {
        std::cerr << "tallyvox: " << *reason << '\n';
        return tallyvox::run::exitCodeOfARefusedStart();
    }

    // The optional lets the platform be built inside the try yet outlive it, so exceptions from
    // runProgram do not reach these handlers.
    std::optional<tallyvox::platform::posix::PosixPlatform> platform;
    try {
        platform.emplace();
    } catch (const std::bad_alloc&) {
        return reportNoMemoryAtStart();
    } catch (const std::system_error& error) {
        if (!isLackOfResources(error)) throw;
        return reportNoMemoryAtStart();
    }
    return tallyvox::run::runProgram(*platform);
}
