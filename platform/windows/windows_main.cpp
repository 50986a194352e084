// The Windows entry point (work in progress: the command line only).
#include <iostream>
#include <span>

#include "app/command_line.hpp"

int main(int argc, char* argv[]) {
    const std::span<const char* const> arguments(argv + 1, std::size_t(argc > 0 ? argc - 1 : 0));
    const tallyvox::app::CommandLine commandLine = tallyvox::app::parseCommandLine(arguments);
    if (const auto exitCode = tallyvox::app::answerCommandLine(commandLine, std::cout, std::cerr)) return *exitCode;
    return 1;
}
