// The report for scripts, run whole as a script runs it: the real binary with
// --since and an answer file, its standard streams wherever a row wants them.
// Each format is read back by Python's own csv and json readers; every failure
// is one line on standard error with its exit code.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_process.hpp"
#include "run_outcome.hpp"
#include "support/temp_directory.hpp"

// A row names only what differs from a run that ends normally with nothing on standard error.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tallyvox::testing {
namespace {

constexpr int kExitUsage = 2;

// Code page 437 names (0x8B is ï, 0x99 is Ö), a comma kept by quotes, double
// quotes inside a name, a control code and an escape byte, and dates on both
// sides of 08-01-90 (one exactly on it).
const std::string kAnswers =
    "From: ZO\x8B ASHWORTH\r\n08-15-90 10:02\r\nQ: Modem?\r\nA: 2400, 9600 later\r\n"
    "From: BORIS \x99 \"BJ\" PLUMB\r\n09-02-90 22:40\r\n"
    "From: OLD CALLER\r\n03-01-89 08:00\r\n"
    "\"From: SMITH, JOHN\"\r\n12-24-90 23:59\r\n"
    "From: ANNE\x01" "FACE\r\n01-02-91 08:00\r\n"
    "From: EARLY BIRD\r\n07-31-90 23:59\r\n"
    "From: EXACT DAY\r\n08-01-90\r\n"
    "From: ESC\x1b[31mRED\r\n08-02-90\r\n";

struct Entry {
    std::string name;  // after "From: ", in UTF-8
    std::string date;
};
const std::vector<Entry> kSelected = {
    {"ZO\u00EF ASHWORTH", "08-15-90 10:02"},   {"BORIS \u00D6 \"BJ\" PLUMB", "09-02-90 22:40"},
    {"SMITH, JOHN", "12-24-90 23:59"},          {"ANNE\u263AFACE", "01-02-91 08:00"},
    {"EXACT DAY", "08-01-90"},                  {"ESC\u2190[31mRED", "08-02-90"},
};

std::string textReport() {
    std::string text;
    for (const Entry& entry : kSelected) text += "From: " + entry.name + " " + entry.date + "\n";
    return text;
}

// What Python's readers make of a report: one "name<TAB>date" line per record,
// or the reader's complaint (a strict UTF-8 decoding first).
std::string readBackWithPython(const std::string& format, const std::string& report, const TempDirectory& scratch) {
    const std::string reportPath = scratch.write("report." + format, report);
    const std::string script =
        "import csv, io, json, sys\n"
        "data = io.TextIOWrapper(sys.stdin.buffer, encoding='utf-8', errors='strict', newline='')\n"
        "if sys.argv[1] == 'csv':\n"
        "    rows = list(csv.reader(data))\n"
        "    assert rows[0] == ['from', 'date'], rows[0]\n"
        "    records = rows[1:]\n"
        "else:\n"
        "    records = []\n"
        "    for line in data.read().split('\\n')[:-1]:\n"
        "        value = json.loads(line)\n"
        "        assert sorted(value) == ['date', 'from'], value\n"
        "        records.append([value['from'], value['date']])\n"
        "for name, date in records:\n"
        "    sys.stdout.write(name + '\\t' + date + '\\n')\n";
    const std::string scriptPath = scratch.write("read_back.py", script);
    const std::string command = "python3 '" + scriptPath + "' " + format + " < '" + reportPath + "' 2>&1";
    std::string result;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) result.append(buffer, got);
        ::pclose(pipe);
    }
    return result;
}

std::string readBackExpected() {
    std::string lines;
    for (const Entry& entry : kSelected) lines += entry.name + "\t" + entry.date + "\n";
    return lines;
}

struct Row {
    std::string name;
    std::vector<std::string> arguments;  // FILE is ANSWERS.TXT in the run's folder
    int exitCode = kExitNormal;
    std::string output;  // exactly, unless readBack names a format
    std::string errors;  // exactly, or (ending in "*") its beginning
    std::string readBack;  // csv or json: read back by Python instead
    bool inputIsTheFile = false;
    std::vector<std::pair<std::string, std::string>> environment;
    StandardOutput stream = StandardOutput::File;
    int signal = 0;                    // the signal that ends the run instead of an exit code
    std::vector<std::string> wrapper;  // a shell that sets the scene first
};

TEST(ScriptReport, WholeRunsOfTheRealBinary) {
    TempDirectory folder;
    folder.write("ANSWERS.TXT", kAnswers);
    folder.write("TRUNCATED.TXT", kAnswers + "From: LAST LINE\r\n");
    std::filesystem::create_directory(folder.path() / "FOLDER");
    const std::string kSince = "--since=08-01-90";
    const Row rows[] = {
        {.name = "text, the default", .arguments = {kSince, "ANSWERS.TXT"}, .output = textReport()},
        {.name = "text, options after the file",
         .arguments = {"ANSWERS.TXT", "--format", "text", "--since", "08-01-90"},
         .output = textReport()},
        {.name = "a four-digit year names the same date", .arguments = {"--since=1990-08-01", "ANSWERS.TXT"},
         .output = textReport()},
        {.name = "csv", .arguments = {kSince, "--format=csv", "ANSWERS.TXT"}, .readBack = "csv"},
        {.name = "json", .arguments = {kSince, "--format=json", "ANSWERS.TXT"}, .readBack = "json"},
        {.name = "a shortened option", .arguments = {"--sin=08-01-90", "--form=json", "ANSWERS.TXT"}, .readBack = "json"},
        {.name = "count", .arguments = {kSince, "--count", "ANSWERS.TXT"}, .output = "6\n"},
        {.name = "count of a later date", .arguments = {"--since=12-01-90", "--count", "ANSWERS.TXT"}, .output = "2\n"},
        {.name = "standard input", .arguments = {kSince, "-"}, .output = textReport(), .inputIsTheFile = true},
        {.name = "a missing file", .arguments = {kSince, "NOSUCH.TXT"}, .exitCode = kExitAfterFailure,
         .errors = "tallyvox: NOSUCH.TXT: File not found\n"},
        {.name = "a directory", .arguments = {kSince, "FOLDER"}, .exitCode = kExitAfterFailure,
         .errors = "tallyvox: FOLDER: Path/File access error\n"},
        {.name = "a From: line without a date line", .arguments = {kSince, "TRUNCATED.TXT"},
         .exitCode = kExitAfterFailure, .output = textReport(),
         .errors = "tallyvox: TRUNCATED.TXT: Input past end of file\n"},
        {.name = "a date that is no date", .arguments = {"--since=8-1-90", "ANSWERS.TXT"}, .exitCode = kExitUsage,
         .errors = "tallyvox: invalid date '8-1-90' for '--since': expected MM-DD-YY or YYYY-MM-DD\n*"},
        {.name = "a year out of range", .arguments = {"--since=2069-01-01", "ANSWERS.TXT"}, .exitCode = kExitUsage,
         .errors = "tallyvox: invalid date *"},
        {.name = "an unknown format", .arguments = {kSince, "--format=xml", "ANSWERS.TXT"}, .exitCode = kExitUsage,
         .errors = "tallyvox: invalid argument *"},
        {.name = "no file", .arguments = {kSince}, .exitCode = kExitUsage, .errors = "tallyvox: missing answer file operand*"},
        {.name = "two files", .arguments = {kSince, "ANSWERS.TXT", "ANSWERS.TXT"}, .exitCode = kExitUsage,
         .errors = "tallyvox: extra operand *"},
        {.name = "no printer", .arguments = {kSince, "--print", "ANSWERS.TXT"}, .exitCode = kExitAfterFailure,
         .errors = "tallyvox: printer /nonexistent/lp0: Device unavailable\n", .environment = {{"TALLYVOX_PRINTER", "/nonexistent/lp0"}}},
        {.name = "a closed pipe ends the report as it ends a filter", .arguments = {kSince, "ANSWERS.TXT"},
         .errors = "", .stream = StandardOutput::ClosedPipe, .signal = SIGPIPE},
        {.name = "a closed pipe, SIGPIPE ignored by the caller", .arguments = {kSince, "ANSWERS.TXT"},
         .exitCode = kExitAfterFailure, .errors = "tallyvox: cannot write to standard output: Broken pipe\n",
         .stream = StandardOutput::ClosedPipe, .wrapper = {"/bin/sh", "-c", "trap '' PIPE && exec \"$@\"", "sh"}},
        {.name = "a full disk", .arguments = {kSince, "--count", "ANSWERS.TXT"}, .exitCode = kExitAfterFailure,
         .errors = "tallyvox: cannot write to standard output: No space left on device\n",
         .stream = StandardOutput::DevFull},
    };
    for (const Row& row : rows) {
        ProgramOptions options;
        options.directory = folder.path().string();
        options.arguments = row.arguments;
        options.output = row.stream;
        options.environment = row.environment;
        options.wrapper = row.wrapper;
        if (row.inputIsTheFile) options.inputBytes = kAnswers;
        const ProgramResult run = runWholeProgram(options);
        if (row.signal != 0)
            EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == row.signal) << row.name << ": status " << run.status;
        else
            EXPECT_TRUE(run.exitedWith(row.exitCode)) << row.name << ": status " << run.status << ", " << run.errors;
        if (row.errors.ends_with("*"))
            EXPECT_TRUE(run.errors.starts_with(row.errors.substr(0, row.errors.size() - 1))) << row.name << ": " << run.errors;
        else
            EXPECT_EQ(run.errors, row.errors) << row.name;
        if (row.stream != StandardOutput::File) continue;
        if (row.readBack.empty()) {
            EXPECT_EQ(run.output, row.output) << row.name;
        } else {
            EXPECT_EQ(readBackWithPython(row.readBack, run.output, folder), readBackExpected()) << row.name << "\n"
                                                                                                  << run.output;
        }
        EXPECT_EQ(run.terminal, "") << row.name;
    }
}

// The CSV and JSON texts themselves: quotes doubled or escaped, the comma kept
// inside a quoted field, LF line ends and nothing else.
TEST(ScriptReport, QuotesAndCommasAreWrittenAsEachFormatWantsThem) {
    TempDirectory folder;
    folder.write("ANSWERS.TXT", kAnswers);
    ProgramOptions options;
    options.directory = folder.path().string();
    options.arguments = {"--since=08-01-90", "--format=csv", "ANSWERS.TXT"};
    const std::string csv = runWholeProgram(options).output;
    EXPECT_TRUE(csv.starts_with("from,date\n")) << csv;
    EXPECT_NE(csv.find("\n\"BORIS \u00D6 \"\"BJ\"\" PLUMB\",09-02-90 22:40\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n\"SMITH, JOHN\",12-24-90 23:59\n"), std::string::npos) << csv;
    options.arguments = {"--since=08-01-90", "--format=json", "ANSWERS.TXT"};
    const std::string json = runWholeProgram(options).output;
    EXPECT_TRUE(json.starts_with("{\"from\": \"ZO\u00EF ASHWORTH\", \"date\": \"08-15-90 10:02\"}\n")) << json;
    EXPECT_NE(json.find("{\"from\": \"BORIS \u00D6 \\\"BJ\\\" PLUMB\", \"date\": \"09-02-90 22:40\"}\n"), std::string::npos);
    for (const std::string& report : {csv, json}) {
        EXPECT_EQ(report.find('\r'), std::string::npos);
        EXPECT_EQ(report.find('\x1b'), std::string::npos) << "an escape byte reached the output";
    }
}

// A form run scripted as Unix tools write lines: each entry ended by a line
// feed, one more for the pause after the first page.
TEST(ScriptReport, AFormRunTakesLinesEndedByLineFeeds) {
    ProgramOptions options;
    options.directory = std::string(TALLYVOX_SOURCE_DIR) + "/examples";
    options.environment = {{"SDL_AUDIODRIVER", "dummy"}};
    for (const std::string& script : {std::string("ANSWERS.TXT\n08-01-90\nV\n\n"),
                                      std::string("ANSWERS.TXT\r\n08-01-90\r\nV\r\n\r\n"),
                                      std::string("ANSWERS.TXT\n\r08-01-90\n\rV\n\r\n")}) {
        options.inputBytes = script;
        const ProgramResult run = runWholeProgram(options);
        EXPECT_TRUE(run.exitedWith(kExitNormal)) << run.status << " " << run.errors;
        EXPECT_NE(run.output.find(countLine(23, "08-01-90")), std::string::npos) << run.output.substr(0, 300);
        EXPECT_EQ(run.errors, "");
    }
}

// With the standard output redirected, a form run's failure is told on
// standard error too, so a script that throws the output away still sees it.
TEST(ScriptReport, AFormRunFailureWithRedirectedOutputIsToldOnStandardError) {
    TempDirectory folder;
    ProgramOptions options;
    options.directory = folder.path().string();
    options.environment = {{"SDL_AUDIODRIVER", "dummy"}};
    options.output = StandardOutput::DevNull;
    options.inputBytes = "NOSUCH.TXT\n08-01-90\nV\n";
    const ProgramResult run = runWholeProgram(options);
    EXPECT_TRUE(run.exitedWith(kExitAfterFailure)) << run.status;
    EXPECT_EQ(run.errors, "tallyvox: File not found\n");
}

}  // namespace
}  // namespace tallyvox::testing
