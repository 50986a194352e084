// The command line: the program itself takes no arguments; --help and
// --version answer at once, before anything of the platform is built, so
// they touch neither the terminal nor the sound device.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace tallyvox::app {

enum class CommandLineAction { Run, ShowHelp, ShowVersion, UsageError };

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    std::string problem;  // for a usage error: what was wrong, in one line
};

inline constexpr int kExitUsageError = 2;
// --help or --version could not write what they were asked for.
inline constexpr int kExitWriteError = 1;

// The arguments after the program's name.
CommandLine parseCommandLine(std::span<const char* const> arguments);

std::string helpText();
std::string versionText();

// Answers --help, --version or a usage error on the streams given and returns
// the exit code; returns nothing when the program is to run.
std::optional<int> answerCommandLine(std::span<const char* const> arguments, std::ostream& out, std::ostream& err);

}  // namespace tallyvox::app
