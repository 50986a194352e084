#include "app/command_line.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/scan_from_date.hpp"

#ifndef TALLYVOX_VERSION
#error "TALLYVOX_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace tallyvox::app {
namespace {

constexpr std::string_view kProgramName = "tallyvox";

constexpr std::string_view kHelpText =
    "Usage: tallyvox [--format=text|csv|json] [--count] [--print] --since=DATE FILE\n"
    "       tallyvox\n"
    "       tallyvox --help | --version\n"
    "\n"
    "Lists the questionnaire answers of a PCBoard bulletin board that were given\n"
    "on or after a date.\n"
    "\n"
    "With --since, writes the entries of the answer file FILE (- for standard\n"
    "input) dated on or after DATE to standard output, one a line, in UTF-8 with\n"
    "LF line ends, and nothing else: no screen, no keys, no tones.\n"
    "  --since=DATE       the first date to list: MM-DD-YY as the answer file\n"
    "                     writes it (08-01-90), or YYYY-MM-DD (1990-08-01) for\n"
    "                     the years 1969 to 2068\n"
    "  --format=FORMAT    text (the default): the From: line and the date line;\n"
    "                     csv: a from,date header and one record an entry;\n"
    "                     a field beginning with = + - @ gets a ' first;\n"
    "                     json: one JSON object an entry (JSON Lines)\n"
    "  --count            write only the number of entries\n"
    "  --print            send the printed report to the printer as well\n"
    "A failure is one line on standard error, such as\n"
    "  tallyvox: ANSWERS.TXT: File not found\n"
    "\n"
    "Without arguments, draws an 80x25 colour text screen and asks for three\n"
    "entries, each ended by Enter:\n"
    "  Answer file:       the answer file's name (taken in upper case; a name not\n"
    "                     found as typed is matched without regard to case)\n"
    "  Scan From Date:    the first date to list, as 08-01-90 (month-day-year)\n"
    "  View/Print/Both:   V lists the entries on the screen, P prints them, B does\n"
    "                     both; any other entry lists them\n"
    "The list pauses after every twelve entries until a key is pressed.\n"
    "Standard input and output may be redirected to script the form.\n"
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
    "  1    a failure was reported, or standard output could not be written\n"
    "  2    the command line was wrong (a bad DATE among others)\n"
    "  130  the run was broken off with Ctrl-C or Ctrl-Break\n"
    "\n"
    "The manual page tells the rest: man tallyvox\n";

constexpr std::string_view kHelpHint = "Try 'tallyvox --help' for more information.\n";

CommandLine usageError(std::string problem) { return {CommandLineAction::UsageError, std::move(problem), {}}; }

// The report's options. A long option may be shortened to any beginning that
// names only it, as GNU programs take them.
enum class ReportOption { Since, Format, Count, Print };

struct OptionName {
    std::string_view name;
    ReportOption option;
    bool takesValue;
};

constexpr OptionName kReportOptions[] = {
    {"since", ReportOption::Since, true},
    {"format", ReportOption::Format, true},
    {"count", ReportOption::Count, false},
    {"print", ReportOption::Print, false},
};

constexpr std::pair<std::string_view, scan::ReportFormat> kFormats[] = {
    {"text", scan::ReportFormat::Text},
    {"csv", scan::ReportFormat::Csv},
    {"json", scan::ReportFormat::Json},
};

// The option a name (without its dashes) stands for: exact, or the one option it begins.
std::variant<const OptionName*, std::string> optionNamed(std::string_view name) {
    const OptionName* found = nullptr;
    int beginnings = 0;
    for (const OptionName& option : kReportOptions) {
        if (option.name == name) return &option;
        if (!name.empty() && option.name.starts_with(name)) {
            found = &option;
            ++beginnings;
        }
    }
    if (beginnings == 1) return found;
    if (beginnings > 1) return "option '--" + std::string(name) + "' is ambiguous";
    return "unrecognized option '--" + std::string(name) + "'";
}

// Whether the arguments, up to a lone "--", hold --since (or a beginning of it).
bool asksForReport(std::span<const char* const> arguments) {
    for (const std::string_view argument : arguments) {
        if (argument == "--") return false;
        if (!argument.starts_with("--")) continue;
        const std::string_view name = argument.substr(2, argument.find('=') == std::string_view::npos
                                                             ? std::string_view::npos
                                                             : argument.find('=') - 2);
        const auto option = optionNamed(name);
        if (const auto* named = std::get_if<const OptionName*>(&option); named && (*named)->option == ReportOption::Since)
            return true;
    }
    return false;
}

CommandLine parseReport(std::span<const char* const> arguments) {
    CommandLine line{CommandLineAction::Report, {}, {}};
    std::optional<std::string> since;
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!argument.starts_with("--")) return usageError("unrecognized option '" + std::string(argument) + "'");
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(2, equals == std::string_view::npos ? equals : equals - 2);
        const auto named = optionNamed(name);
        if (const auto* problem = std::get_if<std::string>(&named)) return usageError(*problem);
        const OptionName& option = *std::get<const OptionName*>(named);
        const std::string longName = "--" + std::string(option.name);
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) value = argument.substr(equals + 1);
        if (!option.takesValue && value) return usageError("option '" + longName + "' doesn't allow an argument");
        if (option.takesValue && !value) {
            if (i + 1 == arguments.size()) return usageError("option '" + longName + "' requires an argument");
            value = arguments[++i];
        }
        switch (option.option) {
            case ReportOption::Since: since = std::string(*value); break;
            case ReportOption::Format: {
                const auto format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                                 [&](const auto& known) { return known.first == *value; });
                if (format == std::end(kFormats))
                    return usageError("invalid argument '" + std::string(*value) + "' for '--format': text, csv or json");
                line.report.format = format->second;
                break;
            }
            case ReportOption::Count: line.report.countOnly = true; break;
            case ReportOption::Print: line.report.print = true; break;
        }
    }
    if (!since) return usageError("a report needs --since=DATE");
    const CheckedDate date = checkScanFromDate(*since);
    if (!date.problem.empty()) return usageError("invalid date '" + *since + "' for '--since': " + date.problem);
    line.report.scanFromText = date.text;
    if (operands.empty()) return usageError("missing answer file operand (- for standard input)");
    if (operands.size() > 1) return usageError("extra operand '" + std::string(operands[1]) + "'");
    line.report.answerFile = std::string(operands.front());
    return line;
}

// Writes the whole text and reports whether the stream took it (a full disk or
// a closed pipe must not look like success).
bool writeAll(std::ostream& out, std::string_view text) {
    out.write(text.data(), std::streamsize(text.size()));
    out.flush();
    return bool(out);
}

}  // namespace

CommandLine parseCommandLine(std::span<const char* const> arguments) {
    if (arguments.empty()) return {};
    const std::string_view first = arguments.front();
    if (first == "--help" || first == "--version") {
        if (arguments.size() > 1) return usageError("unexpected argument '" + std::string(arguments[1]) + "' after " + std::string(first));
        return {first == "--help" ? CommandLineAction::ShowHelp : CommandLineAction::ShowVersion, {}, {}};
    }
    if (!asksForReport(arguments))
        return usageError("unexpected argument '" + std::string(first) +
                          "': the form takes no arguments, a report needs --since=DATE");
    return parseReport(arguments);
}

std::string helpText() { return std::string(kHelpText); }

std::string versionText() { return std::string(kProgramName) + " " TALLYVOX_VERSION "\n"; }

std::optional<int> answerCommandLine(std::span<const char* const> arguments, std::ostream& out, std::ostream& err) {
    return answerCommandLine(parseCommandLine(arguments), out, err);
}

std::optional<int> answerCommandLine(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    switch (commandLine.action) {
    case CommandLineAction::Run:
    case CommandLineAction::Report:
        return std::nullopt;
    case CommandLineAction::ShowHelp:
    case CommandLineAction::ShowVersion: {
        const std::string text = commandLine.action == CommandLineAction::ShowHelp ? helpText() : versionText();
        if (writeAll(out, text)) return 0;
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
