#include <iostream>
#include <span>

#include "app/command_line.hpp"
#include "platform/posix/posix_platform.hpp"
#include "platform/posix/posix_report_platform.hpp"
#include "run/run_program.hpp"
#include "run/script_report.hpp"

int main(int argc, char* argv[]) {
    // Answered before the platform is built: --help, --version and a usage
    // error open no terminal and start no sound, and neither does the report.
    const std::span<const char* const> arguments(argv + 1, std::size_t(argc > 0 ? argc - 1 : 0));
    const tallyvox::app::CommandLine commandLine = tallyvox::app::parseCommandLine(arguments);
    if (const auto exitCode = tallyvox::app::answerCommandLine(commandLine, std::cout, std::cerr)) return *exitCode;
    if (commandLine.action == tallyvox::app::CommandLineAction::Report) {
        tallyvox::platform::posix::PosixReportPlatform platform;
        return tallyvox::run::runReport(commandLine.report, platform);
    }

    tallyvox::platform::posix::PosixPlatform platform;
    return tallyvox::run::runProgram(platform);
}
