#include <iostream>
#include <span>

#include "app/command_line.hpp"
#include "platform/posix/posix_platform.hpp"
#include "run/run_program.hpp"

int main(int argc, char* argv[]) {
    // Answered before the platform is built: --help, --version and a usage
    // error open no terminal and start no sound.
    const std::span<const char* const> arguments(argv + 1, std::size_t(argc > 0 ? argc - 1 : 0));
    if (const auto exitCode = tallyvox::app::answerCommandLine(arguments, std::cout, std::cerr)) return *exitCode;

    tallyvox::platform::posix::PosixPlatform platform;
    return tallyvox::run::runProgram(platform);
}
