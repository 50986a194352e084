/*
 * Checks how a command line is turned into an action and what the user then sees of it. Some tests
 * go through answer(), which runs answerCommandLine on string streams and hands back exit code,
 * standard output and standard error together; others ask parseCommandLine for the action or the
 * report options. The cases sit in tables, each row giving the arguments, without the program's
 * name, and what must come of them. A usage error has to leave standard output empty and put two
 * lines on standard error, a reason and a hint.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <vector>

namespace tallyvox::app {
namespace {

struct Answer {
    // Empty when the line calls for no answer and the program should go on to run; a number when
    // it should stop with that exit code.
    std::optional<int> exitCode;
    std::string out;
    std::string err;
};

// Both streams are local strings, so a test can tell which of them a text went to.
Answer answer(std::vector<const char*> arguments) {
    std::ostringstream out, err;
    Answer result;
    result.exitCode = answerCommandLine(arguments, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

TEST(CommandLine, NoArgumentsRunsTheProgramAndWritesNothing) {
    const Answer got = answer({});
    // has_value() is asked rather than a comparison with 0, because exit code 0 means the line was
    // answered, as --help is.
    EXPECT_FALSE(got.exitCode.has_value());
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithExitZero) {
    const Answer help = answer({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, helpText());
    EXPECT_EQ(help.err, "");

    const Answer version = answer({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, versionText());
    EXPECT_EQ(version.err, "");
    // The comparison above would hold for any text versionText() gives, so these two lines pin the
    // text itself.
    EXPECT_TRUE(version.out.starts_with("tallyvox ")) << version.out;
    EXPECT_TRUE(version.out.ends_with("\n")) << version.out;
}

// What a user reaches for first must be in the help: the report's options,
// the entries, the environment, every exit code and where the manual page is.
TEST(CommandLine, HelpNamesTheEntriesTheEnvironmentAndEveryExitCode) {
    const std::string help = helpText();
    for (const char* needed : {"Usage: tallyvox", "--help", "--version", "Answer file:", "Scan From Date:",
                               "View/Print/Both:", "08-01-90", "TALLYVOX_PRINTER", "CUPS_SERVER",
                               "SDL_AUDIODRIVER", "TALLYVOX_COLOURS", "/dev/lp0", "/dev/usb/lp0", "ipp://", "man tallyvox",
                               "--since=DATE FILE", "--format=text|csv|json", "--count", "--print",
                               "tallyvox: ANSWERS.TXT: File not found"}) {
        EXPECT_NE(help.find(needed), std::string::npos) << needed;
    }
    // The line feed and the blanks tie the match to the start of a line. Without the blank behind
    // the number, the search for 1 would also be met by the line for 130.
    for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  130 "}) {
        EXPECT_NE(help.find(code), std::string::npos) << "exit code" << code;
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(CommandLine, AnyOtherArgumentIsAUsageErrorOnStandardError) {
    struct Case {
        std::vector<const char*> arguments;
        const char* named;  // what the message must quote
    };
    // An option letter is quoted without its dash and a long option without its value: --help=all
    // is refused for '--help'. Case counts, so --HELP is unknown. --verbose is not taken for
    // --version, since a shortened option has to be the beginning of a known name. In the last row
    // the unknown option wins over the --help after it; a plain operand before --help does not.
    const Case cases[] = {
        {{"ANSWERS.TXT"}, "'ANSWERS.TXT'"},
        {{"-x"}, "'x'"},
        {{"--verbose"}, "'--verbose'"},
        {{"--help=all"}, "'--help'"},
        {{"--HELP"}, "'--HELP'"},
        {{"--"}, "'--'"},
        {{"-"}, "'-'"},
        {{""}, "''"},
        {{"--verbose", "--help"}, "'--verbose'"},
    };
    for (const Case& one : cases) {
        const Answer got = answer(one.arguments);
        EXPECT_EQ(got.exitCode, kExitUsageError) << one.named;
        EXPECT_EQ(got.out, "") << one.named;
        EXPECT_TRUE(got.err.starts_with("tallyvox: ")) << got.err;
        EXPECT_NE(got.err.find(one.named), std::string::npos) << got.err;
        EXPECT_NE(got.err.find("tallyvox --help"), std::string::npos) << got.err;
        EXPECT_EQ(parseCommandLine(one.arguments).action, CommandLineAction::UsageError) << one.named;
    }
}

// --help and --version answer wherever they stand, shortened or short, and
// whatever else the line holds after them or around them: the first of them wins.
TEST(CommandLine, HelpAndVersionAnswerAnywhere) {
    struct Case {
        std::vector<const char*> arguments;
        CommandLineAction action;
    };
    // A bad date or format does not stop the search for --help. In -cph the letters are taken one
    // by one: c and p are switches, h asks for help. After -- nothing is an option any more, so
    // --help there is an operand and, with no report asked for, a usage error.
    const Case cases[] = {
        {{"-h"}, CommandLineAction::ShowHelp},
        {{"--h"}, CommandLineAction::ShowHelp},
        {{"--he"}, CommandLineAction::ShowHelp},
        {{"-V"}, CommandLineAction::ShowVersion},
        {{"--v"}, CommandLineAction::ShowVersion},
        {{"--vers"}, CommandLineAction::ShowVersion},
        {{"--since=08-01-90", "--help"}, CommandLineAction::ShowHelp},
        {{"--since=13-45-90", "A.TXT", "--help"}, CommandLineAction::ShowHelp},
        {{"--format=xml", "-h"}, CommandLineAction::ShowHelp},
        {{"--help", "x"}, CommandLineAction::ShowHelp},
        {{"x", "--help"}, CommandLineAction::ShowHelp},
        {{"--version", "--help"}, CommandLineAction::ShowVersion},
        {{"-cph"}, CommandLineAction::ShowHelp},
        {{"--", "--help"}, CommandLineAction::UsageError},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments) shown.append(argument).append(" ");
        EXPECT_EQ(parseCommandLine(c.arguments).action, c.action) << shown;
    }
}

// An argument from outside reaches the terminal only with its control characters escaped.
TEST(CommandLine, AnArgumentInAMessageHasItsControlCharactersEscaped) {
    struct Case {
        std::vector<const char*> arguments;
        const char* shown;
    };
    // The byte 0x9B is among the cases because some terminals take it as the start of a control
    // sequence. Its literal is split because a hex escape runs on through the hex digits behind
    // it: \x9b01 would be read as one number.
    const Case cases[] = {
        {{"--\x1b]0;owned\a"}, "unrecognized option '--\\e]0;owned\\a'"},
        {{"\x1b[2J"}, "unexpected argument '\\e[2J'"},
        {{"--since=08\x9b""01-90", "A"}, "invalid date '08\\x9B01-90'"},
        {{"--since=08-01-90", "--format=\x1b[31m", "A"}, "invalid argument '\\e[31m'"},
        {{"--since=08-01-90", "A", "B\r\n"}, "extra operand 'B\\r\\n'"},
    };
    for (const Case& c : cases) {
        const Answer got = answer(c.arguments);
        EXPECT_EQ(got.exitCode, kExitUsageError) << c.shown;
        EXPECT_NE(got.err.find(c.shown), std::string::npos) << got.err;
        EXPECT_EQ(got.err.find('\x1b'), std::string::npos) << got.err;
        // One line feed ends the reason and one the hint. The row with B\r\n would give a third if
        // the argument's own line feed came through.
        EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 2) << got.err;
    }
}

// A stream buffer that takes nothing, as a full disk or a closed pipe.
struct RefusingBuffer : std::streambuf {
    int overflow(int) override { return traits_type::eof(); }
    // Called for a run of characters. A count short of what was asked makes the stream set its bad
    // state, which is how the caller can notice the loss.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CommandLine, AnOutputThatCannotBeWrittenIsNotReportedAsSuccess) {
    for (const char* option : {"--help", "--version"}) {
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::ostringstream err;
        const std::vector<const char*> arguments{option};
        EXPECT_EQ(answerCommandLine(arguments, out, err), kExitWriteError) << option;
        EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace tallyvox::app

namespace tallyvox::app {
namespace {

// The report's command line as GNU programs take theirs: options anywhere,
// values after = or as the next argument, long options shortened, -- ending them.
TEST(CommandLine, TheReportTakesGnuOptionSyntax) {
    struct Case {
        std::vector<const char*> arguments;
        // date is the text kept for the scan: MM-DD-YY for a date given as YYYY-MM-DD, otherwise
        // as typed.
        std::string file, date;
        scan::ReportFormat format;
        bool countOnly, print;
    };
    using scan::ReportFormat;
    // Two-digit years 69 to 99 stand for 1969 to 1999 and 00 to 68 for 2000 to 2068, so 2068-12-31
    // becomes 12-31-68, and 02-29-68 is a good date because 2068 is a leap year. In -cps08-01-90
    // the letters c and p are switches and s takes the rest, 08-01-90, as its value. A lone - is
    // an operand, and behind -- so are -h and --count.
    const Case cases[] = {
        {{"--since=08-01-90", "A.TXT"}, "A.TXT", "08-01-90", ReportFormat::Text, false, false},
        {{"--since", "08-01-90", "A.TXT"}, "A.TXT", "08-01-90", ReportFormat::Text, false, false},
        {{"A.TXT", "--since=08-01-90"}, "A.TXT", "08-01-90", ReportFormat::Text, false, false},
        {{"--format=csv", "--since=08/01/90", "-"}, "-", "08/01/90", ReportFormat::Csv, false, false},
        {{"--format", "json", "--since=1990-08-01", "A.TXT"}, "A.TXT", "08-01-90", ReportFormat::Json, false, false},
        {{"--s=2068-12-31", "--fo=csv", "--c", "--p", "A.TXT"}, "A.TXT", "12-31-68", ReportFormat::Csv, true, true},
        {{"-s", "02-29-00", "-f", "json", "-c", "A.TXT"}, "A.TXT", "02-29-00", ReportFormat::Json, true, false},
        {{"-cps08-01-90", "-fcsv", "A.TXT"}, "A.TXT", "08-01-90", ReportFormat::Csv, true, true},
        {{"--since=02-29-68", "A.TXT"}, "A.TXT", "02-29-68", ReportFormat::Text, false, false},
        {{"--since=2000-02-29", "A.TXT"}, "A.TXT", "02-29-00", ReportFormat::Text, false, false},
        {{"--since=12-31-89", "-", "--count"}, "-", "12-31-89", ReportFormat::Text, true, false},
        {{"--since=08-01-90", "--", "-h"}, "-h", "08-01-90", ReportFormat::Text, false, false},
        {{"--since=1969-01-01", "--", "--count"}, "--count", "01-01-69", ReportFormat::Text, false, false},
        {{"--since=08 01 90", "--count", "--print", "A.TXT"}, "A.TXT", "08 01 90", ReportFormat::Text, true, true},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        // An ASSERT, since the report fields are worth comparing only once a report was
        // recognized. front() needs a row with at least one argument.
        ASSERT_EQ(line.action, CommandLineAction::Report) << c.arguments.front() << ": " << line.problem;
        EXPECT_EQ(line.report.answerFile, c.file);
        EXPECT_EQ(line.report.scanFromText, c.date) << c.arguments.front();
        EXPECT_EQ(line.report.format, c.format) << c.arguments.front();
        EXPECT_EQ(line.report.countOnly, c.countOnly) << c.arguments.front();
        EXPECT_EQ(line.report.print, c.print) << c.arguments.front();
    }
}

TEST(CommandLine, TheReportRefusesWhatItDoesNotTake) {
    struct Case {
        std::vector<const char*> arguments;
        const char* problem;  // a piece of the one-line reason
    };
    // The two date forms are told apart by their shape, so 90-08-01 is read as month 90.
    // 1900-02-29 is refused for its year, though 1900 had no February 29 either. The slash that
    // 08/01/90 may use is refused in 1990/08/01. In the last row -- turns --since into an operand,
    // which leaves the report without a date.
    const Case cases[] = {
        {{"--since=8-1-90", "A"}, "invalid date '8-1-90'"},
        {{"--since=1990-13-01", "A"}, "the month 13 is not 01 to 12"},
        {{"--since=00-00-00", "A"}, "the month 00 is not 01 to 12"},
        {{"--since=90-08-01", "A"}, "the month 90 is not 01 to 12 (expected MM-DD-YY or YYYY-MM-DD)"},
        {{"--since=2000-02-30", "A"}, "February 2000 has no day 30"},
        {{"--since=02-29-01", "A"}, "February 2001 has no day 29"},
        {{"--since=1900-02-29", "A"}, "the year 1900"},
        {{"--since=04-31-90", "A"}, "April 1990 has no day 31"},
        {{"--since=08-00-90", "A"}, "August 1990 has no day 00"},
        {{"--since=08-01-1990", "A"}, "invalid date"},
        {{"--since=08a01b90", "A"}, "invalid date"},
        {{"--since=1968-12-31", "A"}, "the year 1968 is outside 1969 to 2068"},
        {{"--since=2069-01-01", "A"}, "the year 2069"},
        {{"--since=1990/08/01", "A"}, "invalid date"},
        {{"--since="}, "invalid date ''"},
        {{"--since"}, "option '--since' requires an argument"},
        {{"--since=08-01-90", "--format"}, "option '--format' requires an argument"},
        {{"--since=08-01-90", "--format=xml", "A"}, "invalid argument 'xml' for '--format'"},
        {{"--since=08-01-90", "--count=yes", "A"}, "option '--count' doesn't allow an argument"},
        {{"--since=08-01-90", "--verbose", "A"}, "unrecognized option '--verbose'"},
        {{"--since=08-01-90", "-x", "A"}, "invalid option -- 'x'"},
        {{"--since=08-01-90", "-f"}, "option requires an argument -- 'f'"},
        {{"--since=08-01-90"}, "missing answer file operand"},
        {{"--since=08-01-90", "A", "B"}, "extra operand 'B'"},
        {{"--count", "A"}, "a report needs --since=DATE"},
        {{"--", "--since=08-01-90", "A"}, "a report needs --since=DATE"},
    };
    for (const Case& c : cases) {
        const Answer got = answer(c.arguments);
        EXPECT_EQ(got.exitCode, kExitUsageError) << c.problem;
        EXPECT_EQ(got.out, "");
        EXPECT_NE(got.err.find(c.problem), std::string::npos) << got.err;
        EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 2) << "the reason and the hint: " << got.err;
    }
}

}  // namespace
}  // namespace tallyvox::app
