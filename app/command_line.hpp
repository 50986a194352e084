// The command line: without arguments the program runs its form; with
// --since=DATE and an answer file it makes the report for scripts; --help and
// --version answer at once. All of them are told before anything of the
// platform is built, so only the form run touches the terminal or the sound device.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "run/script_report.hpp"

namespace tallyvox::app {

enum class CommandLineAction { Run, ShowHelp, ShowVersion, Report, UsageError };

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    std::string problem;        // for a usage error: what was wrong, in one line
    run::ReportRequest report;  // for a report: what it is to be
};

inline constexpr int kExitUsageError = 2;
// --help or --version could not write what they were asked for.
inline constexpr int kExitWriteError = 1;

// The arguments after the program's name.
CommandLine parseCommandLine(std::span<const char* const> arguments);

std::string helpText();
std::string versionText();

// Answers --help, --version or a usage error on the streams given and returns
// the exit code; returns nothing when the form or the report is to run.
std::optional<int> answerCommandLine(std::span<const char* const> arguments, std::ostream& out, std::ostream& err);
std::optional<int> answerCommandLine(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

}  // namespace tallyvox::app
