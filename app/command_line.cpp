/*
 * Sorts the arguments into an action and carries out the actions that need no run of the program.
 * parseCommandLine only decides and writes nothing; the first argument settles the outcome, and a
 * second one matters only after --help or --version. answerCommandLine calls it, builds the text
 * and sends it through writeAll, which tells whether the stream took it. The result is an exit
 * code, or nothing when the caller is to go on with the run.
 */
#include "app/command_line.hpp"

#include <string_view>
#include <utility>

#ifndef TALLYVOX_VERSION
#error "TALLYVOX_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace tallyvox::app {
namespace {

// kHelpText and kHelpHint spell the name out themselves, so a new name has to be changed there
// too.
constexpr std::string_view kProgramName = "tallyvox";

// The exit codes named here are written by hand: 1 and 2 must stay in step with kExitWriteError
// and kExitUsageError.
constexpr std::string_view kHelpText =
    "Usage: tallyvox\n"
    "       tallyvox --help | --version\n"
    "\n"
    "Lists the questionnaire answers of a PCBoard bulletin board that were given\n"
    "on or after a date: on an 80x25 colour text screen, on the printer, or both.\n"
    "\n"
    "The program takes no arguments. It asks on the screen for three entries,\n"
    "each ended by Enter:\n"
    "  Answer file:       the answer file's name (taken in upper case; a name not\n"
    "                     found as typed is matched without regard to case)\n"
    "  Scan From Date:    the first date to list, as 08-01-90 (month-day-year)\n"
    "  View/Print/Both:   V lists the entries on the screen, P prints them, B does\n"
    "                     both; any other entry lists them\n"
    "The list pauses after every twelve entries until a key is pressed.\n"
    "Standard input and output may be redirected to script a run.\n"
    "\n"
    "Options:\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Environment:\n"
    "  TALLYVOX_PRINTER   the printer: a device path (/dev/usb/lp0), a CUPS\n"
    "                     destination name, or an ipp:// or ipps:// printer URI;\n"
    "                     unset: /dev/lp0, then /dev/usb/lp0, then the CUPS default\n"
    "  CUPS_SERVER        the CUPS server to print through (host[:port] or a socket)\n"
    "  SDL_AUDIODRIVER    the sound driver of the tones (pulseaudio, pipewire, alsa;\n"
    "                     dummy for silence)\n"
    "  TALLYVOX_COLOURS   the colours sent to the terminal: 16, 256 or 24bit; unset:\n"
    "                     24bit when COLORTERM is truecolor or 24bit, 256 when\n"
    "                     TERM names 256 colours (xterm-256color), else 16\n"
    "\n"
    "Exit status:\n"
    "  0    the run ended normally (also when a redirected standard input ends\n"
    "       at the pause between pages)\n"
    "  1    a failure was reported\n"
    "  2    the command line was wrong\n"
    "  130  the run was broken off with Ctrl-C or Ctrl-Break\n"
    "\n"
    "The manual page tells the rest: man tallyvox\n";

constexpr std::string_view kHelpHint = "Try 'tallyvox --help' for more information.\n";

CommandLine usageError(std::string problem) { return {CommandLineAction::UsageError, std::move(problem)}; }

// Writes the whole text and reports whether the stream took it (a full disk or
// a closed pipe must not look like success).
bool writeAll(std::ostream& out, std::string_view text) {
    out.write(text.data(), std::streamsize(text.size()));
    // A stream may hold the bytes in its buffer, so a full disk can go unnoticed until they are
    // pushed out; without the flush the test below could pass too early.
    out.flush();
    return bool(out);
}

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> arguments) {
    if (arguments.empty()) return {};
    const std::string_view first = arguments.front();
    if (first == "--help" || first == "--version") {
        // Each option stands alone: --help --version is refused with "unexpected argument
        // '--version' after --help".
        if (arguments.size() > 1) return usageError("unexpected argument '" + std::string(arguments[1]) + "' after " + std::string(first));
        return {first == "--help" ? CommandLineAction::ShowHelp : CommandLineAction::ShowVersion, {}};
    }
    // A lone - or an empty argument is not taken for an option and falls through to the message
    // below.
    if (first.starts_with('-') && first.size() > 1) return usageError("unrecognized option '" + std::string(first) + "'");
    return usageError("unexpected argument '" + std::string(first) + "': the program takes no arguments");
}

std::string helpText() { return std::string(kHelpText); }

// The macro must expand to a string literal, as it is joined with its neighbours at compile time.
std::string versionText() { return std::string(kProgramName) + " " TALLYVOX_VERSION "\n"; }

std::optional<int> answerCommandLine(std::span<const char* const> arguments, std::ostream& out, std::ostream& err) {
    const CommandLine commandLine = parseCommandLine(arguments);
    switch (commandLine.action) {
    case CommandLineAction::Run:
        return std::nullopt;
    case CommandLineAction::ShowHelp:
    case CommandLineAction::ShowVersion: {
        const std::string text = commandLine.action == CommandLineAction::ShowHelp ? helpText() : versionText();
        if (writeAll(out, text)) return 0;
        // Standard output has just failed, so the message goes to err; whether that works is not
        // looked at, and the exit code carries the failure either way.
        writeAll(err, std::string(kProgramName) + ": cannot write to standard output\n");
        return kExitWriteError;
    }
    case CommandLineAction::UsageError:
        writeAll(err, std::string(kProgramName) + ": " + commandLine.problem + "\n" + std::string(kHelpHint));
        return kExitUsageError;
    }
    return kExitUsageError;
}

}  // namespace tallyvox::app
