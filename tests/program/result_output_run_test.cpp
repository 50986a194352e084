// Whole runs of the result output: the listed entries and their paging, the
// status line, and the printed report, on the simulated platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.hpp"
#include "support/program_run.hpp"

// The cases name only the fields they set; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tallyvox {
namespace {

using platform::PrinterStatus;
using testing::ProgramRun;
using testing::rowText;

constexpr std::int64_t kSecondNs = 1'000'000'000;
constexpr std::uint8_t kCyanOnBlack = 0x03, kBrightMagentaOnBlack = 0x0D;
const std::string kPrompt = "Hit Enter to Continue";

std::string fromLine(int number) {
    char text[32];
    std::snprintf(text, sizeof text, "From: CALLER %02d", number);
    return text;
}
std::string listed(int number) { return fromLine(number) + " 09-01-90"; }

// An answer file of CR LF lines: the given entries, each with an answer after it.
std::string answerFile(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string bytes;
    for (const auto& [from, date] : entries) bytes += from + "\r\n" + date + "\r\nA: 2400\r\n";
    return bytes;
}
std::string callers(int count) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int number = 1; number <= count; ++number) entries.emplace_back(fromLine(number), "09-01-90");
    return answerFile(entries);
}

std::string header(const std::string& since) {
    return std::string(32, ' ') + "* TALLYVOX * v 2.1\r\n" + std::string(32, ' ') + std::string(18, '=') + "\r\n" +
           std::string(30, ' ') + "Callers since " + since + "\r\n \r\n";
}
std::string printedEntries(int count) {
    std::string bytes;
    for (int number = 1; number <= count; ++number) bytes += listed(number) + "\r\n";
    return bytes;
}

bool interiorBlank(const ProgramRun& run, int row) { return run.rowText(row, 3, 50) == std::string(48, ' '); }

// The colours of the prompt in the frames shown while it stood on the status line.
std::vector<std::uint8_t> promptColours(const ProgramRun& run) {
    std::vector<std::uint8_t> colours;
    for (const platform::Frame& frame : run.sim.display_.frames) {
        if (rowText(frame, 21, 3, 23) == kPrompt) colours.push_back(frame.cells[20][2].colour);
    }
    return colours;
}

// The first frame that shows the prompt, or nothing.
const platform::Frame* firstPromptFrame(const ProgramRun& run) {
    for (const platform::Frame& frame : run.sim.display_.frames)
        if (frame.cells[20][2].code == 'H' && frame.cells[20][3].code == 'i') return &frame;
    return nullptr;
}
// Columns first..last of a row, and why they must read so.
struct Row {
    int row, first, last;
    std::string text;
    const char* why = "";
};
struct Colour {
    int row, column;
    std::uint8_t colour;
    const char* why = "";
};
// Columns 3 and 50 of the rows from..to, in one colour.
std::vector<Colour> interiorInColour(int from, int to, std::uint8_t colour, const char* why) {
    std::vector<Colour> colours;
    for (int row = from; row <= to; ++row) colours.insert(colours.end(), {{row, 3, colour, why}, {row, 50, colour}});
    return colours;
}

// What a run leaves. Each check is made only where the case gives it.
struct Outcome {
    std::vector<Row> paused;  // the first frame that shows the prompt
    std::vector<Colour> pausedColours;
    std::vector<Row> atTheEnd;     // the last frame
    std::vector<Row> notAtTheEnd;  // texts the last frame's rows must not read
    std::vector<Colour> colours;
    std::pair<int, int> blankRows{1, 0};  // rows whose interior (columns 3 to 50) is blank at the end
    const char* blankWhy = "";
    std::vector<std::string> rowStarts;  // each begins some row at the end
    std::optional<std::string> printed;
    std::string printedStart;
    std::string jobTitle;
    std::optional<int> opens, closes;
    std::optional<std::size_t> emptyTakes, tones;
    // The prompt's colours in the frames that show it, in turn from the cycle's first,
    // which comes at the first or second of them; and how many such frames there are.
    std::vector<std::uint8_t> promptCycle;
    std::optional<std::pair<std::size_t, std::size_t>> promptFrames;
};

struct RunCase {
    const char* name;
    std::string file;
    std::string mode = "V";
    std::string date = "08-01-90";
    std::string typedAhead;       // keys typed after the mode entry's Enter
    std::int64_t keyAtNs = -1;    // a key pressed at this moment of the run
    PrinterStatus openStatus = PrinterStatus::Ok;
    std::size_t failAtByte = SIZE_MAX;
    Outcome leaves;
};

void expectRows(const platform::Frame& frame, const std::vector<Row>& rows) {
    for (const Row& row : rows)
        EXPECT_EQ(rowText(frame, row.row, row.first, row.last), row.text) << "row " << row.row << ": " << row.why;
}
void expectColours(const platform::Frame& frame, const std::vector<Colour>& colours) {
    for (const Colour& at : colours)
        EXPECT_EQ(frame.cells[at.row - 1][at.column - 1].colour, at.colour)
            << "row " << at.row << ", column " << at.column << ": " << at.why;
}

void expectPromptCycle(const std::vector<std::uint8_t>& colours, const std::vector<std::uint8_t>& cycle) {
    std::size_t first = 0;
    while (first < colours.size() && colours[first] != cycle[0]) ++first;
    EXPECT_LE(first, 1u) << "at most one paced frame within the first cycle";
    for (std::size_t i = first; i < colours.size(); ++i)
        ASSERT_EQ(colours[i], cycle[(i - first) % cycle.size()]) << "frame " << i << " of the pause";
}

void expectLeft(const ProgramRun& run, const Outcome& leaves) {
    if (!leaves.paused.empty() || !leaves.pausedColours.empty()) {
        const platform::Frame* paused = firstPromptFrame(run);
        ASSERT_NE(paused, nullptr);
        expectRows(*paused, leaves.paused);
        expectColours(*paused, leaves.pausedColours);
    }
    expectRows(run.screen(), leaves.atTheEnd);
    for (const Row& row : leaves.notAtTheEnd)
        EXPECT_NE(run.rowText(row.row, row.first, row.last), row.text) << "row " << row.row << ": " << row.why;
    expectColours(run.screen(), leaves.colours);
    for (int row = leaves.blankRows.first; row <= leaves.blankRows.second; ++row)
        EXPECT_TRUE(interiorBlank(run, row)) << "row " << row << " " << leaves.blankWhy;
    for (const std::string& text : leaves.rowStarts) EXPECT_NE(run.rowStartingWith(text), 0) << text;
    if (leaves.printed) {
        EXPECT_EQ(run.sim.printer_.printed, *leaves.printed);
    }
    if (!leaves.printedStart.empty()) {
        EXPECT_TRUE(run.sim.printer_.printed.starts_with(leaves.printedStart)) << run.sim.printer_.printed;
    }
    if (!leaves.jobTitle.empty()) {
        EXPECT_EQ(run.sim.printer_.jobTitle, leaves.jobTitle);
    }
    if (leaves.opens) {
        EXPECT_EQ(run.sim.printer_.opens, *leaves.opens);
    }
    if (leaves.closes) {
        EXPECT_EQ(run.sim.printer_.closes, *leaves.closes);
    }
    if (leaves.emptyTakes) {
        EXPECT_EQ(run.sim.keyboard_.emptyTakeCount, *leaves.emptyTakes) << "polls of an empty buffer";
    }
    if (leaves.tones) {
        EXPECT_EQ(run.sim.speaker_.tones().size(), *leaves.tones);
    }
    const std::vector<std::uint8_t> colours = promptColours(run);
    if (leaves.promptFrames) {
        EXPECT_GE(colours.size(), leaves.promptFrames->first) << "frames that show the prompt";
        EXPECT_LE(colours.size(), leaves.promptFrames->second) << "frames that show the prompt";
    }
    if (!leaves.promptCycle.empty()) expectPromptCycle(colours, leaves.promptCycle);
}

TEST(ResultOutputRun, ListsPagesAndPrints) {
    const RunCase cases[] = {
        {.name = "twelve entries: the pause after the twelfth, then a cleared page",
         .file = callers(12),
         .keyAtNs = 2 * kSecondNs,
         .leaves = {.paused = {{9, 3, 26, listed(1)}, {20, 3, 26, listed(12)}},
                    .pausedColours = {{20, 3, kCyanOnBlack}},
                    .atTheEnd = {{21, 3, 13, " 12  Users "}},
                    .colours = interiorInColour(9, 20, kBrightMagentaOnBlack, "in the colours last set"),
                    .blankRows = {9, 20}}},
        {.name = "thirteen entries: the thirteenth on row 9 of a fresh page, no second pause",
         .file = callers(13),
         .keyAtNs = 2 * kSecondNs,  // a second pause would wait for a key that never comes
         .leaves = {.atTheEnd = {{9, 3, 27, listed(13) + " "}, {21, 3, 13, " 13  Users "}},
                    .colours = {{9, 3, kCyanOnBlack}},
                    .blankRows = {10, 20}}},
        // The first poll shows the end of the first cycle (13 on 0); from then on
        // every write is a frame of its own: 15, 12, 9, 13 on 0 in turn. One frame
        // a 60th of a second: about 100 frames in the 1.7 s or so of the pause.
        {.name = "the pause's frames show the four colours in turn",
         .file = callers(12),
         .keyAtNs = 2 * kSecondNs,
         .leaves = {.promptCycle = {0x0D, 0x0F, 0x0C, 0x09}, .promptFrames = std::pair<std::size_t, std::size_t>{61, 129}}},
        // The line entry takes typed-ahead keys too, so the pause's one poll
        // shows as no poll of an empty buffer; no frame of its own for each colour.
        {.name = "a key typed ahead ends the pause at its first poll, after one cycle",
         .file = callers(12),
         .typedAhead = "x",
         .leaves = {.blankRows = {9, 20}, .emptyTakes = 0, .promptFrames = std::pair<std::size_t, std::size_t>{0, 1}}},
        {.name = "Print mode: header and entries printed, nothing listed, no pause",
         .file = callers(14),
         .mode = "P",
         .leaves = {.atTheEnd = {{21, 3, 13, " 14  Users "}},
                    .blankRows = {9, 20},
                    .printed = header("08-01-90") + printedEntries(14),
                    .jobTitle = "TALLYVOX callers since 08-01-90",
                    .closes = 1,
                    .emptyTakes = 0,          // never polled
                    .tones = 12u + 3u + 1u}},  // no tick
        {.name = "Print mode with no entry selected prints the header alone",
         .file = answerFile({{"From: OLD", "01-01-89"}}),
         .mode = "P",
         .leaves = {.printed = header("08-01-90")}},
        {.name = "Both mode: printed, then listed and paged",
         .file = callers(13),
         .mode = "B",
         .keyAtNs = 2 * kSecondNs,
         .leaves = {.paused = {{20, 3, 26, listed(12)}},
                    .atTheEnd = {{9, 3, 26, listed(13)}},
                    .printed = header("08-01-90") + printedEntries(13)}},
        {.name = "Both mode prints an entry before it lists it",
         .file = callers(3),
         .mode = "B",
         .failAtByte = header("08-01-90").size() + 3,
         .leaves = {.blankRows = {9, 9},
                    .blankWhy = "nothing listed yet",
                    .rowStarts = {"Out of paper"},
                    .printed = header("08-01-90") + "Fro"}},
        {.name = "View mode never opens the printer", .file = callers(3), .leaves = {.opens = 0, .closes = 0}},
        {.name = "no printer: Device unavailable at the first header byte, before anything is listed",
         .file = callers(3),
         .mode = "B",
         .openStatus = PrinterStatus::NoDevice,
         .leaves = {.notAtTheEnd = {{21, 3, 8, " 3  Us", "no count line"}},
                    .blankRows = {9, 9},
                    .rowStarts = {"Device unavailable"},
                    .printed = "",
                    .opens = 1}},
        // Column 80 reached: the channel's own line end, then the header's, an empty line.
        {.name = "a scan-from text of 36 characters stays on the header's third line",
         .file = answerFile({{"From: A", "Z"}}),
         .mode = "P",
         .date = "08-01-90 " + std::string(27, 'x'),
         .leaves = {.printedStart = header("08-01-90 " + std::string(27, 'x')).substr(0, 2 * 52 + 44) + "08-01-90 " +
                                    std::string(27, 'x') + "\r\n\r\n \r\nFrom: A Z\r\n"}},
        {.name = "a scan-from text of 37 characters goes to the next printed line",
         .file = answerFile({{"From: A", "Z"}}),
         .mode = "P",
         .date = "08-01-90 " + std::string(28, 'x'),
         .leaves = {.printed = std::string(32, ' ') + "* TALLYVOX * v 2.1\r\n" + std::string(32, ' ') +
                               std::string(18, '=') + "\r\n" + std::string(30, ' ') + "Callers since \r\n" +
                               "08-01-90 " + std::string(28, 'x') + "\r\n \r\nFrom: A Z\r\n"}},
        {.name = "a from line over 78 starts at column 1 of the next row; the next entry on the overflow's row",
         .file = answerFile({{"From: " + std::string(74, 'L'), "09-01-90"}, {fromLine(2), "09-02-90"}}),
         .leaves = {.atTheEnd = {{10, 1, 2, "Fr", "the overflow's start stays"},
                                 {10, 3, 26, fromLine(2) + " 09-02-90"},
                                 {10, 71, 80, std::string(10, 'L')},
                                 {11, 1, 9, " 09-01-90", "the blank, then the date line"}},
                    .blankRows = {9, 9},
                    .blankWhy = "the list row counts one, the entry took three"}},
        {.name = "a date line that does not fit starts at column 1; the clearing leaves the overflow standing",
         .file = answerFile({{"From: " + std::string(54, 'W'), std::string(20, '9')}}) + callers(11),
         .keyAtNs = 2 * kSecondNs,
         .leaves = {.atTheEnd = {{9, 51, 63, std::string(12, 'W') + " ", "right of column 50"},
                                 {10, 1, 2, "99", "left of column 3"}},
                    .blankRows = {9, 20}}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.writeFile("ANSWERS.TXT", c.file);
        run.sim.printer_.openStatus = c.openStatus;
        run.sim.printer_.failAtByte = c.failAtByte;
        run.sim.keyboard_.type("ANSWERS.TXT\r" + c.date + "\r" + c.mode + "\r" + c.typedAhead);
        if (c.keyAtNs >= 0) run.sim.keyboard_.press({'\r', 28}, c.keyAtNs);
        run.answerClosingWait();  // for the rows that end in a failure
        run.exitCode = run::runProgram(run.sim);
        expectLeft(run, c.leaves);
    }
}

// With both standard streams redirected, the pause takes its key from the
// input and every text of the result output goes to the output.
TEST(ResultOutputRun, ARedirectedRunSendsTheStatusTextsAndThePauseToTheOutput) {
    ProgramRun run;
    run.writeFile("ANSWERS.TXT", callers(12) + "Q: last\r\n");
    run.sim.streams_.redirectInput("ANSWERS.TXT\r08-01-90\rV\rx");
    run.sim.streams_.redirectOutput();
    EXPECT_EQ(run::runProgram(run.sim), 0);
    const std::string& output = run.sim.streams_.output;
    const std::string pause = "Hit Enter to Continue\r\n";
    const std::size_t first = output.find(pause);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(output.substr(first, 4 * pause.size() + 5), pause + pause + pause + pause + "     ")
        << "one cycle, then the page clearing";
    EXPECT_EQ(output.find(pause, first + 4 * pause.size()), std::string::npos);
    EXPECT_NE(output.find(listed(12) + "\r\n" + pause), std::string::npos);
    // After the pause the next item read brings the searching text.
    EXPECT_NE(output.find((std::string(48, ' ') + "\r\n") + " .....Searching..... \r\n"), std::string::npos);
}

TEST(ResultOutputRun, TheEndOfARedirectedInputAtThePauseEndsTheRunAsItsNormalEnd) {
    ProgramRun run;
    run.writeFile("ANSWERS.TXT", callers(12));
    run.sim.streams_.redirectInput("ANSWERS.TXT\r08-01-90\rV\r");
    run.sim.streams_.redirectOutput();
    EXPECT_EQ(run::runProgram(run.sim), 0);
    EXPECT_TRUE(run.sim.streams_.output.ends_with("Hit Enter to Continue\r\n")) << "no count line, no report";
}

// The terminal hangs up while the pause waits: the run ends as an entry ends
// on a lost keyboard, through the break, instead of waiting for good.
TEST(ResultOutputRun, AKeyboardLostAtThePauseEndsTheRunWithTheBreak) {
    constexpr std::int64_t kHangUpNs = 30 * kSecondNs;
    ProgramRun run;
    run.sim.keyboard_.hangUp(kHangUpNs);
    EXPECT_EQ(run.runWithFile(callers(14)), 130);
    EXPECT_GE(run.sim.time.nowNs(), kHangUpNs) << "the pause went on until the hang-up";
    EXPECT_EQ(run.rowText(20, 3, 2 + int(listed(12).size())), listed(12)) << "the page stays";
    bool broke = false;
    for (int row = 1; row <= platform::kScreenRows; ++row) broke = broke || run.rowText(row).find("*Break*") != std::string::npos;
    EXPECT_TRUE(broke);
}

}  // namespace
}  // namespace tallyvox
