// The report for scripts of tallyvox.exe under Wine held byte for byte
// against the Linux build's on the same files: every format, with and without
// --count, dates on both sides of the entries, over generated answer files
// (every kind of line end, code page 437 bytes, quotes, commas, control codes,
// an end mark) and the fixtures; the standard output, the standard error and
// the exit code all alike.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_directory.hpp"
#include "wine_run.hpp"

namespace tallyvox::testing {
namespace {

// Runs the Linux build and the Windows build under Wine in one scratch folder with the same
// arguments, and compares what each leaves behind. The answer text, made from a seed or read from
// a fixture, is written there as ANSWERS.TXT; each run sends its streams to files named by a tag,
// and these are read back once the wait for the program is over. The status kept is the raw wait
// status, not the exit code, so it has to go through the wait macros or describeStatus to be read.
struct Outcome {
    std::string output;
    std::string errors;
    int status = -1;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Both builds start in the scratch folder and get the file by its bare name, so a message that
// quotes the name can match. The tag keeps their stream files apart.
Outcome runReport(std::vector<std::string> command, const TempDirectory& scratch, const std::string& tag,
                  const EnvironmentChanges& environment) {
    ChildOptions options;
    options.command = std::move(command);
    options.environment = environment;
    options.directory = scratch.path().string();
    options.outputPath = (scratch.path() / (tag + ".out")).string();
    options.errorsPath = (scratch.path() / (tag + ".err")).string();
    ChildProcess child(options);
    const auto status = child.waitExit(kWineTimeout);
    Outcome outcome;
    // A run that outlasts the timeout gets -1, which WIFEXITED does not take for a normal exit.
    outcome.status = status ? *status : -1;
    outcome.output = contentsOf(options.outputPath);
    outcome.errors = contentsOf(options.errorsPath);
    return outcome;
}

// An answer file of made-up entries with every oddity the channel reads past.
std::string generatedAnswers(unsigned seed) {
    std::mt19937 random(seed);
    // Gives 0 to n - 1; n must be above zero.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // The order counts: the first three are all CR LF, so pick(3) below gives only CR LF, while a
    // pick over all six gives it half the time.
    const std::vector<std::string> lineEnds = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\n\r"};
    std::string text;
    for (int entry = 0; entry < 60; ++entry) {
        std::string name = "From: ";
        // The length is drawn once, before the loop: 3 to 32 characters. Of the 20 kinds four are
        // odd ones, so about one character in five is not a capital letter.
        for (int i = 0, length = 3 + pick(30); i < length; ++i) {
            const int kind = pick(20);
            if (kind == 0) name += char(128 + pick(128));    // a code page 437 letter or line
            else if (kind == 1) name += char(1 + pick(31));  // a control code
            else if (kind == 2) name += ',';
            else if (kind == 3) name += '"';
            else name += char('A' + pick(26));
        }
        // The quotes go round the whole line, "From: " included, and may enclose other quotes.
        if (pick(8) == 0) name = "\"" + name + "\"";
        // A third of the years each: 85 to 99, 00 to 29, and 89 to 91, the last crowding round the
        // 1990 dates asked for.
        const int year = pick(3) == 0 ? 85 + pick(15) : pick(2) == 0 ? pick(30) : 89 + pick(3);
        char date[32];
        // Days stop at 28, so the date exists in every month.
        std::snprintf(date, sizeof date, "%02d-%02d-%02d %02d:%02d", 1 + pick(12), 1 + pick(28), year % 100,
                      pick(24), pick(60));
        text += name + lineEnds[std::size_t(pick(int(lineEnds.size())))] + date +
                lineEnds[std::size_t(pick(int(lineEnds.size())))];
        for (int line = 0, lines = pick(4); line < lines; ++line)
            text += "Q: ANSWER " + std::to_string(pick(1000)) + ", MORE" + lineEnds[std::size_t(pick(3))];
    }
    // Among the seeds used here, 3 and 6 get this tail. The literal is split because the F of
    // "From" would otherwise be read as a further hex digit of \x1a.
    if (seed % 3 == 0) text += "\x1a" "From: AFTER THE END\r\n01-01-91\r\n";
    return text;
}

void expectTheSameReports(const std::string& answers) {
    const TempDirectory scratch;
    scratch.write("ANSWERS.TXT", answers);
    const EnvironmentChanges linuxEnvironment;
    EnvironmentChanges wineChanges;
    for (const auto& [name, value] : wineEnvironment()) wineChanges.emplace_back(name, value);
    int runs = 0;
    for (const char* format : {"text", "csv", "json"})
        for (const bool count : {false, true})
            for (const char* since : {"01-01-90", "08-01-90", "12-31-99"}) {
                std::vector<std::string> arguments = {std::string("--since=") + since, std::string("--format=") + format};
                if (count) arguments.push_back("--count");
                arguments.push_back("ANSWERS.TXT");
                std::vector<std::string> linuxCommand = {TALLYVOX_BINARY};
                linuxCommand.insert(linuxCommand.end(), arguments.begin(), arguments.end());
                const Outcome onLinux = runReport(linuxCommand, scratch, "linux", linuxEnvironment);
                const Outcome onWindows = runReport(wineCommand(arguments), scratch, "windows", wineChanges);
                SCOPED_TRACE(std::string(format) + (count ? " --count" : "") + " since " + since);
                // Catches a signal or a timeout, which would otherwise pass as equal if both
                // builds met it. A nonzero exit code is allowed, as long as both give it.
                EXPECT_TRUE(WIFEXITED(onLinux.status)) << describeStatus(onLinux.status);
                EXPECT_EQ(onWindows.status, onLinux.status) << describeStatus(onWindows.status);
                EXPECT_EQ(onWindows.output, onLinux.output);
                EXPECT_EQ(onWindows.errors, onLinux.errors);
                ++runs;
            }
    // 3 formats, with and without the count, by 3 dates: 3 * 2 * 3 = 18.
    EXPECT_EQ(runs, 18);
}

class GeneratedFiles : public ::testing::TestWithParam<unsigned> {};

TEST_P(GeneratedFiles, TheReportIsTheLinuxBuildsByteForByte) { expectTheSameReports(generatedAnswers(GetParam())); }

// Six seeds at 18 combinations and two builds each make 216 program runs.
INSTANTIATE_TEST_SUITE_P(ReportDifferential, GeneratedFiles, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

TEST(ReportDifferential, TheFixturesAndTheExampleGiveTheLinuxBuildsReport) {
    for (const std::filesystem::path& file :
         {std::filesystem::path(TALLYVOX_SOURCE_DIR) / "examples/ANSWERS.TXT",
          std::filesystem::path(TALLYVOX_SOURCE_DIR) / "tests/fixtures/CENTURY.TXT",
          std::filesystem::path(TALLYVOX_SOURCE_DIR) / "tests/fixtures/terminal/CALLERS.TXT",
          std::filesystem::path(TALLYVOX_SOURCE_DIR) / "tests/fixtures/terminal/ESCAPES.TXT"}) {
        SCOPED_TRACE(file.string());
        expectTheSameReports(contentsOf(file));
    }
}

// Into a pipe the report goes as into a file: the same bytes.
TEST(ReportDifferential, APipeGetsTheSameBytes) {
    const TempDirectory scratch;
    scratch.write("ANSWERS.TXT", generatedAnswers(7));
    EnvironmentChanges wineChanges;
    for (const auto& [name, value] : wineEnvironment()) wineChanges.emplace_back(name, value);
    const std::string report = " --since=01-01-90 --format=json ANSWERS.TXT | cat > ";
    // The shell writes the report to the .piped file, so the stream files of runReport hold only
    // what the shell and the programs' standard error give.
    const Outcome onLinux =
        runReport({"sh", "-c", std::string("'") + TALLYVOX_BINARY + "'" + report + "linux.piped"}, scratch, "linux", {});
    const Outcome onWindows = runReport(
        {"sh", "-c", std::string("'") + TALLYVOX_WINE + "' '" + windowsBinary().string() + "'" + report + "windows.piped"},
        scratch, "windows", wineChanges);
    EXPECT_EQ(onWindows.status, onLinux.status);
    const std::string piped = contentsOf(scratch.path() / "linux.piped");
    // The shell's status is that of cat, the last in the pipe. This look for a JSON key is what
    // shows that a report came through, since two empty files would also be equal.
    EXPECT_NE(piped.find("\"from\""), std::string::npos) << piped.substr(0, 200);
    EXPECT_EQ(contentsOf(scratch.path() / "windows.piped"), piped);
}

// A file that is not there, and a folder, fail alike: one line on standard error, the same exit code.
TEST(ReportDifferential, FailuresAreToldAlike) {
    const TempDirectory scratch;
    std::filesystem::create_directory(scratch.path() / "FOLDER");
    EnvironmentChanges wineChanges;
    for (const auto& [name, value] : wineEnvironment()) wineChanges.emplace_back(name, value);
    // A missing file, a folder in place of a file, and a file in a missing folder.
    for (const std::string& name : std::vector<std::string>{"NOSUCH.TXT", "FOLDER", "MISSING/ANSWERS.TXT"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> arguments = {"--since=08-01-90", name};
        const Outcome onLinux = runReport({TALLYVOX_BINARY, arguments[0], arguments[1]}, scratch, "linux", {});
        const Outcome onWindows = runReport(wineCommand(arguments), scratch, "windows", wineChanges);
        // Two builds that both succeeded, or both said nothing, would also be alike, so the Linux
        // run is first held to a failure with a message.
        EXPECT_NE(onLinux.status, 0);
        EXPECT_FALSE(onLinux.errors.empty());
        EXPECT_EQ(onWindows.status, onLinux.status) << describeStatus(onWindows.status);
        EXPECT_EQ(onWindows.output, onLinux.output);
        EXPECT_EQ(onWindows.errors, onLinux.errors);
    }
}

}  // namespace
}  // namespace tallyvox::testing
