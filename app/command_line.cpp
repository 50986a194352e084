#include "app/command_line.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include <getopt.h>

#include "app/scan_from_date.hpp"
#include "failures/shown_text.hpp"

#ifndef TALLYVOX_VERSION
#error "TALLYVOX_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace tallyvox::app {
namespace {

// kHelpText and kHelpHint spell the name out themselves, so a new name has to be changed there
// too.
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
    "  -s, --since=DATE     the first date to list: MM-DD-YY as the answer file\n"
    "                       writes it (08-01-90), or YYYY-MM-DD (1990-08-01) for\n"
    "                       the years 1969 to 2068; a date the calendar has\n"
    "  -f, --format=FORMAT  text (the default): the From: line and the date line;\n"
    "                       csv: a from,date header and one record an entry;\n"
    "                       a field beginning with = + - @ gets a ' first;\n"
    "                       json: one JSON object an entry (JSON Lines)\n"
    "  -c, --count          write only the number of entries\n"
    "  -p, --print          send the printed report to the printer as well\n"
    "FILE's first line end decides how it is read: CR LF or CR, the answer\n"
    "file's own; a line feed alone, Unix text, each line feed ending a line.\n"
    "A comma ends an item: a From: line with a comma is cut there, and the rest\n"
    "is taken for its date (a warning on standard error says so).\n"
    "A failure is one line on standard error, such as\n"
    "  tallyvox: ANSWERS.TXT: File not found\n"
    "\n"
    "Without arguments, draws an 80x25 colour text screen and asks for three\n"
    "entries, each ended by Enter:\n"
    "  Answer file:         the answer file's name (taken in upper case; a name\n"
    "                       not found as typed is matched without regard to case)\n"
    "  Scan From Date:      the first date to list, as 08-01-90 (month-day-year)\n"
    "  View/Print/Both:     V lists the entries on the screen, P prints them,\n"
    "                       B does both; any other entry lists them\n"
    "The list pauses after every twelve entries until a key is pressed.\n"
    "The form reads the answer file by its own rule: only a carriage return ends\n"
    "a line (unix2dos gives a Unix text file that rule).\n"
    "Standard input and output may be redirected to script the form.\n"
    "\n"
    "Options:\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "A long option may be shortened to any beginning that names only it.\n"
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
    "A report whose standard output is a pipe that was closed (| head) ends\n"
    "quietly by SIGPIPE, as filters do.\n"
    "\n"
    "The manual page tells the rest: man tallyvox\n";

constexpr std::string_view kHelpHint = "Try 'tallyvox --help' for more information.\n";

CommandLine usageError(std::string problem) { return {CommandLineAction::UsageError, std::move(problem), {}}; }

// An argument as the message shows it: quoted, its control characters escaped.
std::string quoted(std::string_view argument) {
    std::string text(1, '\'');
    text.append(failures::shownText(argument)).push_back('\'');
    return text;
}

// The options, long and short. A long option may be shortened to any
// beginning that names only it, as getopt_long takes them.
enum OptionCode : int { kHelp = 'h', kVersion = 'V', kSince = 's', kFormat = 'f', kCount = 'c', kPrint = 'p' };

// Leading ':' tells a missing value apart from an unknown option; leading '-'
// is not used, so operands may stand anywhere (getopt_long permutes them).
constexpr char kShortOptions[] = ":hVs:f:cp";

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},        {"version", no_argument, nullptr, kVersion},
    {"since", required_argument, nullptr, kSince}, {"format", required_argument, nullptr, kFormat},
    {"count", no_argument, nullptr, kCount},       {"print", no_argument, nullptr, kPrint},
    {nullptr, 0, nullptr, 0},
};

constexpr std::pair<std::string_view, scan::ReportFormat> kFormats[] = {
    {"text", scan::ReportFormat::Text},
    {"csv", scan::ReportFormat::Csv},
    {"json", scan::ReportFormat::Json},
};

std::string_view longNameOf(int code) {
    for (const option& known : kLongOptions)
        if (known.name != nullptr && known.val == code) return known.name;
    return {};
}

// The long options a name (without its dashes and value) begins, when more than one.
bool isAmbiguous(std::string_view name) {
    int beginnings = 0;
    for (const option& known : kLongOptions)
        if (known.name != nullptr && std::string_view(known.name).starts_with(name)) ++beginnings;
    return beginnings > 1;
}

// The one-line reason for what getopt_long refused in `argument`: an unknown
// option, a value missing or given where none is taken.
std::string refusal(int returned, int unknownShort, std::string_view argument) {
    const bool isLong = argument.starts_with("--");
    const std::string_view name = isLong ? argument.substr(2, argument.find('=') - 2) : std::string_view();
    // A BSD-derived getopt_long (mingw-w64's) reports a value given to an
    // option that takes none with ':' too; only that one has its "=".
    const bool valueGiven = isLong && argument.find('=') != std::string_view::npos;
    if (returned == ':' && !valueGiven) {
        if (isLong) return "option '--" + std::string(longNameOf(unknownShort)) + "' requires an argument";
        return "option requires an argument -- '" + failures::shownText(std::string(1, char(unknownShort))) + "'";
    }
    if (isLong && unknownShort != 0)
        return "option '--" + std::string(longNameOf(unknownShort)) + "' doesn't allow an argument";
    if (isLong && isAmbiguous(name)) return "option " + quoted(argument.substr(0, name.size() + 2)) + " is ambiguous";
    if (isLong) return "unrecognized option " + quoted(argument);
    return "invalid option -- '" + failures::shownText(std::string(1, char(unknownShort))) + "'";
}

// What the arguments ask, with the values as given: checked once all are read,
// so that --help or --version anywhere answers whatever the values are.
struct GivenOptions {
    std::optional<std::string> since;
    std::optional<std::string> format;
    bool countOnly = false;
    bool print = false;
    bool anyOption = false;
    std::vector<std::string> operands;
};

CommandLine reportOf(const GivenOptions& given, std::string_view firstArgument) {
    if (!given.since) {
        return usageError("unexpected argument " + quoted(firstArgument) +
                          ": the form takes no arguments, a report needs --since=DATE");
    }
    CommandLine line{CommandLineAction::Report, {}, {}};
    const CheckedDate date = checkScanFromDate(*given.since);
    if (!date.problem.empty()) return usageError("invalid date " + quoted(*given.since) + " for '--since': " + date.problem);
    line.report.scanFromText = date.text;
    if (given.format) {
        const auto format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                         [&](const auto& known) { return known.first == *given.format; });
        if (format == std::end(kFormats))
            return usageError("invalid argument " + quoted(*given.format) + " for '--format': text, csv or json");
        line.report.format = format->second;
    }
    line.report.countOnly = given.countOnly;
    line.report.print = given.print;
    if (given.operands.empty()) return usageError("missing answer file operand (- for standard input)");
    if (given.operands.size() > 1) return usageError("extra operand " + quoted(given.operands[1]));
    line.report.answerFile = given.operands.front();
    return line;
}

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
    // getopt_long reorders the pointers it is given, never the texts: it gets
    // a copy of them, after a program name of its own.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kProgramName.data()));
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    const int argc = int(argv.size() - 1);

    GivenOptions given;
    opterr = 0;  // the messages are made here, with the program's name and the arguments escaped
    optind = 0;  // start afresh: glibc keeps its state between calls
    for (;;) {
        const int previous = optind == 0 ? 1 : optind;
        const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
        if (code == -1) break;
        given.anyOption = true;
        switch (code) {
            case kHelp: return {CommandLineAction::ShowHelp, {}, {}};
            case kVersion: return {CommandLineAction::ShowVersion, {}, {}};
            case kSince: given.since = optarg; break;
            case kFormat: given.format = optarg; break;
            case kCount: given.countOnly = true; break;
            case kPrint: given.print = true; break;
            default: {
                // The argument refused is the last one getopt_long stepped over
                // (or, for a short option inside a group, the one it stands in).
                const int at = optind > previous ? optind - 1 : previous;
                return usageError(refusal(code, optopt, at < argc ? argv[std::size_t(at)] : ""));
            }
        }
    }
    for (int i = optind; i < argc; ++i) given.operands.emplace_back(argv[std::size_t(i)]);
    return reportOf(given, arguments.front());
}

std::string helpText() { return std::string(kHelpText); }

// The macro must expand to a string literal, as it is joined with its neighbours at compile time.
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
