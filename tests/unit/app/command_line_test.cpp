/*
 * Checks how the arguments are answered before the program proper runs: help, version, a usage
 * error, or no answer at all. A helper passes the arguments to answerCommandLine with two string
 * streams and keeps the exit code and both texts, so a test can also see that the other stream
 * stayed empty. The last test replaces the output with a buffer that refuses each write.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <vector>

namespace tallyvox::app {
namespace {

struct Answer {
    // Empty means that nothing was answered and the program should run. That differs from 0, which
    // ends it with success.
    std::optional<int> exitCode;
    std::string out;
    std::string err;
};

// The arguments come without the program's name, so an empty list is a plain start.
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
    // Equality with versionText() holds for whatever that function gives, so the form of the text
    // is checked separately.
    EXPECT_TRUE(version.out.starts_with("tallyvox ")) << version.out;
    EXPECT_TRUE(version.out.ends_with("\n")) << version.out;
}

// What a user reaches for first must be in the help: the entries, the
// environment, every exit code and where the manual page is.
TEST(CommandLine, HelpNamesTheEntriesTheEnvironmentAndEveryExitCode) {
    const std::string help = helpText();
    for (const char* needed : {"Usage: tallyvox", "--help", "--version", "Answer file:", "Scan From Date:",
                               "View/Print/Both:", "08-01-90", "TALLYVOX_PRINTER", "CUPS_SERVER",
                               "SDL_AUDIODRIVER", "TALLYVOX_COLOURS", "/dev/lp0", "/dev/usb/lp0", "ipp://", "man tallyvox"}) {
        EXPECT_NE(help.find(needed), std::string::npos) << needed;
    }
    // The line feed, the indent and the blank after the number tie a match to a table entry: the
    // line for 130 cannot pass for the missing line of 1.
    for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  130 "}) {
        EXPECT_NE(help.find(code), std::string::npos) << "exit code" << code;
    }
    std::istringstream lines(help);
    // A line of 79 characters leaves the last column of an 80-column terminal free.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(CommandLine, AnyOtherArgumentIsAUsageErrorOnStandardError) {
    struct Case {
        std::vector<const char*> arguments;
        const char* named;  // what the message must quote
    };
    // Options must match exactly and stand alone. The message quotes the argument at fault: for
    // --help x it is x, for --version --help the second option, and for x --help the first word.
    const Case cases[] = {
        {{"ANSWERS.TXT"}, "'ANSWERS.TXT'"},
        {{"-h"}, "'-h'"},
        {{"-V"}, "'-V'"},
        {{"--verbose"}, "'--verbose'"},
        {{"--help=all"}, "'--help=all'"},
        {{"--HELP"}, "'--HELP'"},
        {{"--"}, "'--'"},
        {{"-"}, "'-'"},
        {{""}, "''"},
        {{"--help", "x"}, "'x'"},
        {{"--version", "--help"}, "'--help'"},
        {{"x", "--help"}, "'x'"},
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

// A stream buffer that takes nothing, as a full disk or a closed pipe.
struct RefusingBuffer : std::streambuf {
    // No put area is set, so a single character lands here, and the end-of-file value reports it
    // as refused.
    int overflow(int) override { return traits_type::eof(); }
    // Zero characters taken is fewer than asked for, which makes the stream go bad. Both overrides
    // are needed because a text may arrive in one piece or character by character.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CommandLine, AnOutputThatCannotBeWrittenIsNotReportedAsSuccess) {
    for (const char* option : {"--help", "--version"}) {
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::ostringstream err;
        const std::vector<const char*> arguments{option};
        // The error stream still works, so the reason can be reported there while the exit code
        // tells a script about the lost output.
        EXPECT_EQ(answerCommandLine(arguments, out, err), kExitWriteError) << option;
        EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace tallyvox::app
