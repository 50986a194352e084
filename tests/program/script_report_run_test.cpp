// The report for scripts on the simulated platform, against the form's own
// runs: the same entries as a scripted View run lists, the same printed bytes
// as a Print run, the same failures.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "run/script_report.hpp"
#include "platform/code_page_437.hpp"
#include "support/program_run.hpp"

namespace tallyvox {
namespace {

using testing::ProgramRun;

// An answer file of made-up entries: names with code page 437 letters, a
// comma or quotes now and then, dates of 1989 to 1991 on both sides of any
// scan-from date, lines of answers between them. Lines stay shorter than the
// 80 columns of a redirected output, so a listed entry is one line there.
std::string generatedAnswers(std::mt19937& random, int entries) {
    static const std::vector<std::string> kNames = {"JOHN SMITH", "ZO\x8B ASHWORTH", "BORIS \x99 PLUMB", "SMITH, JOHN",
                                                    "AL \"K\"",   "ANNE\x01" "FACE", "P\x84T VAN DER BERG"};
    std::string file;
    for (int i = 0; i < entries; ++i) {
        const std::string& name = kNames[random() % kNames.size()];
        const bool quoted = name.find(',') != std::string::npos && random() % 2 == 0;
        const std::string from = "From: " + name + " #" + std::to_string(i);
        file += quoted ? "\"" + from + "\"\r\n" : from + "\r\n";
        char date[32];
        std::snprintf(date, sizeof date, "%02u-%02u-%02u %02u:%02u", unsigned(random() % 12 + 1),
                      unsigned(random() % 28 + 1), unsigned(random() % 3 + 89), unsigned(random() % 24),
                      unsigned(random() % 60));
        file += std::string(date) + "\r\n";
        for (unsigned line = random() % 4; line > 0; --line) file += "A: " + std::to_string(random() % 9600) + "\r\n";
    }
    return file;
}

// The lines of a redirected output that list an entry, in UTF-8.
std::vector<std::string> listedEntries(const std::string& output) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = output.substr(start, end - start);
        if (!line.starts_with("From:")) continue;
        std::string shown;
        for (const char byte : line) shown += platform::glyphUtf8(std::uint8_t(byte));
        entries.push_back(shown);
    }
    return entries;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

run::ReportRequest requestFor(const std::string& file, const std::string& date) {
    run::ReportRequest request;
    request.answerFile = file;
    request.scanFromText = date;
    return request;
}

TEST(ScriptReportRun, ListsTheEntriesAScriptedViewRunLists) {
    std::mt19937 random(1990);
    std::size_t listed = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string answers = generatedAnswers(random, 1 + int(random() % 60));
        char date[16];
        std::snprintf(date, sizeof date, "%02u-%02u-%02u", unsigned(random() % 12 + 1), unsigned(random() % 28 + 1),
                      unsigned(random() % 3 + 89));

        ProgramRun form;
        form.writeFile("GEN.TXT", answers);
        form.sim.streams_.redirectInput("GEN.TXT\r" + std::string(date) + "\rV\r" + std::string(20, '\r'));
        form.sim.streams_.redirectOutput();
        ASSERT_EQ(run::runProgram(form.sim), 0) << attempt;

        platform::sim::SimPlatform sim;
        ASSERT_EQ(run::runReport(requestFor("GEN.TXT", date), sim), 0) << attempt << ": " << sim.streams_.errors;
        EXPECT_EQ(linesOf(sim.streams_.output), listedEntries(form.sim.streams_.output)) << "attempt " << attempt
                                                                                            << ", since " << date;
        listed += listedEntries(form.sim.streams_.output).size();
    }
    EXPECT_GT(listed, 100u) << "the files selected too little to tell anything";
}

TEST(ScriptReportRun, PrintsTheBytesAPrintRunPrints) {
    std::mt19937 random(1991);
    const std::string answers = generatedAnswers(random, 40);
    ProgramRun form;
    form.writeFile("GEN.TXT", answers);
    ASSERT_EQ(form.run("GEN.TXT", "08-01-90", "P"), 0);

    platform::sim::SimPlatform sim;
    run::ReportRequest request = requestFor("GEN.TXT", "08-01-90");
    request.print = true;
    request.countOnly = true;
    ASSERT_EQ(run::runReport(request, sim), 0) << sim.streams_.errors;
    EXPECT_FALSE(form.sim.printer_.printed.empty());
    EXPECT_EQ(sim.printer_.printed, form.sim.printer_.printed);
    EXPECT_EQ(sim.printer_.jobTitle, form.sim.printer_.jobTitle);
    EXPECT_EQ(sim.printer_.closes, 1);
}

TEST(ScriptReportRun, APrinterFaultEndsTheReportWithItsMessageAndFinishesTheJob) {
    ProgramRun form;  // its folder holds the file
    form.writeFile("ANSWERS.TXT", "From: A\r\n09-01-90\r\nFrom: B\r\n10-01-90\r\n");
    platform::sim::SimPlatform sim;
    sim.printer_.failAtByte = 185;  // in the second entry's line: the header is 161 bytes, the first line 18
    run::ReportRequest request = requestFor("ANSWERS.TXT", "08-01-90");
    request.print = true;
    EXPECT_EQ(run::runReport(request, sim), 1);
    EXPECT_EQ(sim.streams_.errors, "tallyvox: printer: Out of paper\n");
    EXPECT_EQ(sim.streams_.output, "From: A 09-01-90\n") << "the entry printed before the fault is written";
    EXPECT_EQ(sim.printer_.closes, 1);
    EXPECT_EQ(sim.files_.openHandles, 0);
}

TEST(ScriptReportRun, StandardInputIsReadAsItStands) {
    ProgramRun form;
    form.writeFile("IN.TXT", "From: A\r\n09-01-90\r\n");
    platform::sim::SimPlatform sim;
    sim.files_.standardInputFile = "IN.TXT";
    sim.files_.characterDevices = true;  // a terminal: read byte by byte, never switched to raw transfer
    EXPECT_EQ(run::runReport(requestFor(std::string(run::kStandardInputName), "08-01-90"), sim), 0);
    EXPECT_EQ(sim.streams_.output, "From: A 09-01-90\n");
    EXPECT_EQ(sim.files_.rawTransfers, 0u);
    EXPECT_EQ(sim.files_.largestReadBytes, 1u);
}

TEST(ScriptReportRun, AnOutputThatRefusesEndsTheReport) {
    ProgramRun form;
    form.writeFile("ANSWERS.TXT", "From: A\r\n09-01-90\r\nFrom: B\r\n10-01-90\r\n");
    platform::sim::SimPlatform sim;
    sim.streams_.refusal = "Broken pipe";
    EXPECT_EQ(run::runReport(requestFor("ANSWERS.TXT", "08-01-90"), sim), 1);
    EXPECT_EQ(sim.streams_.errors, "tallyvox: cannot write to standard output: Broken pipe\n");
    EXPECT_EQ(sim.files_.openHandles, 0);
}

// A script's lines end with CR, LF, CR LF or LF CR: each is one Enter. A pair
// is taken as one only when its second byte is there already.
TEST(ScriptReportRun, EveryLineEndOfAScriptIsOneEnter) {
    const struct {
        const char* name;
        std::string keys;
        int exitCode;
    } cases[] = {
        {"CR", "ANSWERS.TXT\r08-01-90\rV\r", 0},
        {"LF", "ANSWERS.TXT\n08-01-90\nV\n", 0},
        {"CR LF", "ANSWERS.TXT\r\n08-01-90\r\nV\r\n", 0},
        {"LF CR", "ANSWERS.TXT\n\r08-01-90\n\rV\n\r", 0},
        {"LF LF is two: the second asks again", "ANSWERS.TXT\n\n08-01-90\nV\n", 0},
        {"CR CR LF LF: two and two", "ANSWERS.TXT\r\r\n\n08-01-90\nV\n", 0},
        {"no line end after the mode", "ANSWERS.TXT\n08-01-90\nV", 1},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run.writeFile("ANSWERS.TXT", "From: A\r\n09-01-90\r\n");
        run.sim.streams_.redirectInput(c.keys);
        run.sim.streams_.redirectOutput();
        EXPECT_EQ(run::runProgram(run.sim), c.exitCode) << c.name;
        if (c.exitCode == 0) {
            EXPECT_NE(run.sim.streams_.output.find("1  Users have answered since 08-01-90"), std::string::npos) << c.name;
        }
    }
}

}  // namespace
}  // namespace tallyvox

namespace tallyvox {
namespace {

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// A Unix text file (every CR LF a line feed alone) lists in the report the
// entries its CR LF form lists, line for line, and warns of the same entries;
// read from a file and from standard input, in every format and counted.
TEST(ScriptReportRun, AUnixTextFileListsWhatItsCrLfFormLists) {
    std::mt19937 random(1989);
    const std::string answers = generatedAnswers(random, 80);
    ProgramRun folder;
    folder.writeFile("CRLF.TXT", answers);
    folder.writeFile("LF.TXT", withoutCarriageReturns(answers));
    std::size_t listed = 0;
    for (const auto format : {scan::ReportFormat::Text, scan::ReportFormat::Csv, scan::ReportFormat::Json}) {
        for (const bool countOnly : {false, true}) {
            platform::sim::SimPlatform crLf, lf, lfPiped;
            run::ReportRequest request = requestFor("CRLF.TXT", "08-01-90");
            request.format = format;
            request.countOnly = countOnly;
            ASSERT_EQ(run::runReport(request, crLf), 0) << crLf.streams_.errors;
            request.answerFile = "LF.TXT";
            ASSERT_EQ(run::runReport(request, lf), 0) << lf.streams_.errors;
            lfPiped.files_.standardInputFile = "LF.TXT";
            lfPiped.files_.characterDevices = true;  // a pipe or a terminal: a byte a read
            request.answerFile = std::string(run::kStandardInputName);
            ASSERT_EQ(run::runReport(request, lfPiped), 0) << lfPiped.streams_.errors;

            EXPECT_EQ(lf.streams_.output, crLf.streams_.output) << int(format) << countOnly;
            EXPECT_EQ(lfPiped.streams_.output, crLf.streams_.output) << int(format) << countOnly;
            std::string warnings = crLf.streams_.errors;
            for (std::size_t at; (at = warnings.find("CRLF.TXT")) != std::string::npos;) warnings.replace(at, 8, "LF.TXT");
            EXPECT_EQ(lf.streams_.errors, warnings);
            listed += linesOf(crLf.streams_.output).size();
        }
    }
    EXPECT_GT(listed, 60u) << "the file selected too little to tell anything";
}

// The first line end decides: a file that begins the answer file's way keeps
// its rule for a line feed further on; the form keeps that rule for every file.
TEST(ScriptReportRun, TheFirstLineEndDecidesAndTheFormKeepsItsRule) {
    const struct {
        const char* name;
        std::string file;
        std::string report;  // what the report writes, or its failure
    } cases[] = {
        {"LF", "From: A B\n09-01-90 10:00\n", "From: A B 09-01-90 10:00\n"},
        {"LF, no last line end", "From: A B\n09-01-90 10:00", "From: A B 09-01-90 10:00\n"},
        {"LF, empty lines", "\n\nFrom: A\n09-01-90\n\n", "From: A 09-01-90\n"},
        {"CR LF, then a lone LF", "From: A\r\n09-01-90\nFrom: B\r\n10-01-90\r\n", "From: A 09-01-90From: B\n"},
        {"CR alone", "From: A\r09-01-90\r", "From: A 09-01-90\n"},
        {"no line end", "From: A", "tallyvox: LF.TXT: Input past end of file\n"},
    };
    for (const auto& one : cases) {
        ProgramRun form;
        form.writeFile("LF.TXT", one.file);
        platform::sim::SimPlatform sim;
        const int exitCode = run::runReport(requestFor("LF.TXT", "08-01-90"), sim);
        EXPECT_EQ(exitCode == 0 ? sim.streams_.output : sim.streams_.errors, one.report) << one.name;
    }
    ProgramRun form;
    form.writeFile("LF.TXT", "From: A B\n09-01-90 10:00\n");
    form.sim.streams_.redirectInput("LF.TXT\r08-01-90\rV\r");
    form.sim.streams_.redirectOutput();
    EXPECT_EQ(run::runProgram(form.sim), 1) << "the form reads the file as one line, From: last";
    EXPECT_NE(form.sim.streams_.output.find("Input past end of file"), std::string::npos) << form.sim.streams_.output;
}

// A From line cut at a comma leaves a date line that is no date: the entry
// stays selected, as the form selects it, and standard error says why, once
// an entry, its texts escaped.
TEST(ScriptReportRun, AFromLineCutAtACommaIsWarnedOfAndStaysSelected) {
    ProgramRun form;
    form.writeFile("ANSWERS.TXT",
                   "From: A\r\n09-01-90\r\nFrom: SMITH, JOHN\r\n08-02-90\r\nFrom: B\r\n07-01-90\r\n"
                   "From: \x1b[2JX, Y\x07\r\n08-02-90\r\n\"From: SMITH, JOHN\"\r\n08-03-90\r\n");
    platform::sim::SimPlatform sim;
    run::ReportRequest request = requestFor("ANSWERS.TXT", "08-01-90");
    EXPECT_EQ(run::runReport(request, sim), 0);
    EXPECT_EQ(sim.streams_.output, "From: A 09-01-90\nFrom: SMITH JOHN\nFrom: ←[2JX Y•\nFrom: SMITH, JOHN 08-03-90\n");
    EXPECT_EQ(sim.streams_.errors,
              "tallyvox: ANSWERS.TXT: entry 2 (\"From: SMITH\"): the date line \"JOHN\" is not a date; a comma in the "
              "From line ends the item\n"
              "tallyvox: ANSWERS.TXT: entry 3 (\"From: \\e[2JX\"): the date line \"Y\\a\" is not a date; a comma in the "
              "From line ends the item\n");
}

// A pipe whose reader has gone ends the report without a word, by the code
// the caller turns into SIGPIPE; what was open is closed and a print job finished.
TEST(ScriptReportRun, AReaderThatHasGoneEndsTheReportQuietly) {
    ProgramRun form;
    form.writeFile("ANSWERS.TXT", "From: A\r\n09-01-90\r\nFrom: B\r\n10-01-90\r\n");
    platform::sim::SimPlatform sim;
    sim.streams_.refusal = "Broken pipe";
    sim.streams_.readerGone = true;
    run::ReportRequest request = requestFor("ANSWERS.TXT", "08-01-90");
    request.print = true;
    EXPECT_EQ(run::runReport(request, sim), run::kExitOutputReaderGone);
    EXPECT_EQ(sim.streams_.errors, "");
    EXPECT_EQ(sim.files_.openHandles, 0);
    EXPECT_EQ(sim.printer_.closes, 1);
}

}  // namespace
}  // namespace tallyvox
