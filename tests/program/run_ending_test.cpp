// Every way a whole run ends, and what each leaves: the screen, the standard
// output, the closing key wait and the exit code.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/run_ending.hpp"
#include "failures/call_site.hpp"
#include "support/failing_allocation.hpp"
#include "support/program_run.hpp"

namespace tallyvox {
namespace {

using testing::maskAddresses;
using testing::ProgramRun;
using testing::rowText;

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

std::string lines(std::initializer_list<std::string_view> all) {
    std::string bytes;
    for (const auto line : all) bytes.append(line).append("\r\n");
    return bytes;
}

std::string padded(std::string_view text) { return std::string(text) + std::string(80 - text.size(), ' '); }

// The frame shown while the run waits for the closing key, or nullptr.
const platform::Frame* closingWaitFrame(const ProgramRun& run) {
    for (const platform::Frame& frame : run.sim.display_.frames)
        for (int row = 1; row <= platform::kScreenRows; ++row)
            if (rowText(frame, row, 1, int(kHitAnyKey.size())) == kHitAnyKey) return &frame;
    return nullptr;
}

bool screenShows(const ProgramRun& run, std::string_view text) {
    for (const platform::Frame& frame : run.sim.display_.frames)
        for (int row = 1; row <= platform::kScreenRows; ++row)
            if (rowText(frame, row).find(text) != std::string::npos) return true;
    return false;
}

const std::string kOneEntry = lines({"From: A", "09-01-90"});

// Entries From: A, From: B, ..., each dated after the scan-from date.
std::string entries(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += lines({"From: " + std::string(1, char('A' + i)), "09-01-90"});
    return bytes;
}

// Where the printed report of the entries, undisturbed, holds its second entry.
std::size_t secondPrintedEntry(std::string_view mode) {
    ProgramRun run;
    run.runWithFile(entries(3), "08-01-90", mode);
    return run.sim.printer_.printed.find("From: B");
}
const std::string kFromLast = lines({"From: A"});

// How a run is started: what is on disk, what is typed or redirected, what fails.
struct Start {
    std::string answers{};               // ANSWERS.TXT's bytes; no file when empty
    std::string keys{};                  // typed at the keyboard
    std::optional<std::string> input{};  // the bytes of a redirected standard input
    bool redirectOutput = false;
    bool ctrlBreak = false;  // pressed after the keys
    // The printer fails three bytes into the second entry of a report in this mode.
    std::string printFaultMode{};
    platform::PrinterStatus printFault = platform::PrinterStatus::Ok;
    std::optional<platform::HardwareFault> fileCloseFault{};
    std::optional<platform::PrinterStatus> printerCloseStatus{};
    std::size_t failingAllocationFrom = 0;  // the first allocation of this many bytes or more fails
};

// Columns first..last of a row, addresses masked, and why it must read so.
struct Row {
    int row, first, last;
    std::string text{};
    const char* why = "";
};

// What the run leaves. Each check is made only where the row gives it.
struct Leaves {
    std::vector<Row> onTheWait{};  // the frame shown while the run waits for the closing key
    std::vector<Row> atTheEnd{};   // the last frame
    std::vector<std::string> shown{}, notShown{};  // on some frame, on none
    std::optional<std::string> output{};         // the standard output, exactly
    std::string outputEnds{};                    // its end, addresses masked
    std::optional<platform::CursorShape> waitCursorShape{};
    std::optional<std::pair<int, int>> endCursor{};  // shown as found, there
    std::optional<int> openHandles{}, printerCloses{}, printerOpens{};
    std::optional<std::size_t> keyFlushes{};
    std::string printedEnds{};
    bool noFileOpened = false, noFrames = false, speakerSilent = false;
};

struct Ending {
    const char* name;
    Start start;
    int exitCode;
    bool closingWait;
    Leaves leaves;
};

int runFrom(ProgramRun& run, const Start& start) {
    if (start.redirectOutput) run.sim.streams_.redirectOutput();
    if (!start.answers.empty()) run.writeFile("ANSWERS.TXT", start.answers);
    if (start.input) run.sim.streams_.redirectInput(*start.input);
    run.sim.keyboard_.type(start.keys);
    if (start.ctrlBreak) run.sim.keyboard_.press(platform::PcKey{0, 0, true});
    if (!start.printFaultMode.empty()) {
        run.sim.printer_.failAtByte = secondPrintedEntry(start.printFaultMode) + 3;
        run.sim.printer_.writeFault = start.printFault;
    }
    if (start.fileCloseFault) run.sim.files_.closeFault = *start.fileCloseFault;
    if (start.printerCloseStatus) run.sim.printer_.closeStatus = *start.printerCloseStatus;
    if (start.failingAllocationFrom == 0) return run::runProgram(run.sim);
    const testing::FailingAllocation refused(start.failingAllocationFrom, testing::FailingAllocation::Times::Once);
    return run::runProgram(run.sim);
}

void expectRows(const platform::Frame& frame, const std::vector<Row>& rows) {
    for (const Row& row : rows)
        EXPECT_EQ(maskAddresses(rowText(frame, row.row, row.first, row.last)), row.text)
            << "row " << row.row << ": " << row.why;
}

void expectLeft(const ProgramRun& run, const Leaves& leaves) {
    if (!leaves.onTheWait.empty() || leaves.waitCursorShape) {
        const platform::Frame* wait = closingWaitFrame(run);
        ASSERT_NE(wait, nullptr);
        expectRows(*wait, leaves.onTheWait);
        if (leaves.waitCursorShape) {
            EXPECT_EQ(wait->cursorShape, *leaves.waitCursorShape) << "the cursor keeps its look";
        }
    }
    if (!leaves.atTheEnd.empty()) expectRows(run.screen(), leaves.atTheEnd);
    for (const std::string& text : leaves.shown) EXPECT_TRUE(screenShows(run, text)) << text;
    for (const std::string& text : leaves.notShown) EXPECT_FALSE(screenShows(run, text)) << text;
    if (leaves.output) {
        EXPECT_EQ(run.sim.streams_.output, *leaves.output);
    }
    if (!leaves.outputEnds.empty()) {
        EXPECT_TRUE(maskAddresses(run.sim.streams_.output).ends_with(leaves.outputEnds)) << run.sim.streams_.output;
    }
    if (leaves.endCursor) {
        EXPECT_EQ(run.screen().cursorRow, leaves.endCursor->first);
        EXPECT_EQ(run.screen().cursorColumn, leaves.endCursor->second);
        EXPECT_EQ(run.screen().cursorShape, platform::CursorShape::AsFound);
    }
    if (leaves.openHandles) {
        EXPECT_EQ(run.sim.files_.openHandles, *leaves.openHandles) << "the ending closed the answer file";
    }
    if (leaves.printerCloses) {
        EXPECT_EQ(run.sim.printer_.closes, *leaves.printerCloses);
    }
    if (leaves.printerOpens) {
        EXPECT_EQ(run.sim.printer_.opens, *leaves.printerOpens);
    }
    if (leaves.keyFlushes) {
        EXPECT_EQ(run.sim.keyboard_.flushTimesNs.size(), *leaves.keyFlushes);
    }
    if (!leaves.printedEnds.empty()) {
        EXPECT_TRUE(run.sim.printer_.printed.ends_with(leaves.printedEnds)) << "what was printed stays";
    }
    if (leaves.noFileOpened) {
        EXPECT_TRUE(run.sim.files_.openedPaths.empty()) << "no file was opened";
    }
    if (leaves.noFrames) {
        EXPECT_TRUE(run.sim.display_.frames.empty());
    }
    if (leaves.speakerSilent) {
        EXPECT_FALSE(run.sim.speaker_.sounding()) << "the last closing tone is cut off";
    }
}

TEST(RunEnding, EachWayARunEndsLeavesWhatItMust) {
    using platform::PrinterStatus;
    const std::string kNormalKeys = "ANSWERS.TXT\r08-01-90\rV\r";
    const Ending endings[] = {
        {"a file that is not found", {.keys = "NOTHERE.TXT\r08-01-90\rV\r"}, 1, true,
         {// The report began below the output position (row 23): on row 24; the
          // wait's line end then scrolled the whole screen, so the report stands
          // on row 23, an empty row follows, and the wait's text is on row 25.
          // The report's characters take the cells they land on; the rest of the row stays.
          .onTheWait = {{23, 1, 54, "File not found in module TALLYVX3 at address 5456:XXXX"},
                        {23, 55, 55, "\xB1", "the backdrop, scrolled up with the report"},
                        {24, 1, 80, padded("")},
                        {25, 1, 80, padded(kHitAnyKey)}},
          // The line end after the key scrolled once more; the cursor is shown where it stands.
          .atTheEnd = {{24, 1, 80, padded(kHitAnyKey)}, {25, 1, 80, padded("")}},
          .output = "",  // a report on the console goes into its cells
          .waitCursorShape = platform::CursorShape::Hidden,
          .endCursor = std::pair{25, 1}}},
        {"a From: line last in the file", {.answers = kFromLast, .keys = kNormalKeys}, 1, true,
         {.shown = {"Input past end of file in module TALLYVX3 at address 5456:"},
          .notShown = {"Users have answered since"},
          .openHandles = 0}},
        {"the same with the standard output redirected",
         {.answers = kFromLast, .keys = kNormalKeys, .redirectOutput = true}, 1, false,
         {.notShown = {"Input past"},
          .outputEnds = "\r\nInput past end of file in module TALLYVX3 at address 5456:XXXX\r\n"}},
        {"a redirected input that ends inside an entry", {.answers = kOneEntry, .input = "ANSWERS.TXT\r08-0"}, 1, false,
         {.shown = {"Input past end of file in module"}}},
        {"a redirected input that ends after the last entry", {.answers = kOneEntry, .input = kNormalKeys}, 0, false,
         {.atTheEnd = {{23, 4, 28, "Game Over Man! Game Over!"}}}},
        {"a redirected input that ends at the pause prompt", {.answers = entries(13), .input = kNormalKeys}, 0, false,
         {// The scan ended at the pause, with no message.
          .notShown = {"Users have answered", "Input past end of file"},
          .openHandles = 0}},
        {"the printer out of paper in Print mode",
         {.answers = entries(3), .keys = "ANSWERS.TXT\r08-01-90\rP\r", .printFaultMode = "P",
          .printFault = PrinterStatus::OutOfPaper},
         1, true,
         {.shown = {"Out of paper in module TALLYVX3 at address 5456:"},
          .openHandles = 0, .printerCloses = 1,
          .printedEnds = "From: A 09-01-90\r\nFro"}},
        {"a fault while printing in Both mode",
         {.answers = entries(3), .keys = "ANSWERS.TXT\r08-01-90\rB\r", .printFaultMode = "B",
          .printFault = PrinterStatus::WriteFault},
         1, true,
         // The searching text's line end on row 21 was the last console output: the report is on row 23.
         {.onTheWait = {{23, 1, 48, "Device fault in module TALLYVX3 at address 5456:"},
                        {25, 1, 80, padded(kHitAnyKey)},
                        {9, 3, 18, "From: A 09-01-90", "the list keeps the entry shown"}}}},
        {"Ctrl-C typed after 08-0", {.answers = kOneEntry, .keys = "ANSWERS.TXT\r08-0\x03"}, 130, true,
         {.onTheWait = {{16, 62, 72, "08-0*Break*", "right after the typed text"},
                        {17, 1, int(kHitAnyKey.size()), std::string(kHitAnyKey), "the next row"}},
          .printerOpens = 0,
          .noFileOpened = true}},
        {"Ctrl-Break typed into the file name", {.keys = "ANS", .ctrlBreak = true}, 130, true,
         {.onTheWait = {{11, 56, 65, "ANS*Break*"}}}},
        {"Ctrl-C with the standard output redirected", {.keys = "ANS\x03", .redirectOutput = true}, 130, false,
         // The entry echoes on the screen; the report goes to the output.
         // The file field's bar was the last output; no line end before or after the report.
         {.atTheEnd = {{11, 56, 58, "ANS"}}, .outputEnds = std::string(20, '\xDB') + "*Break*"}},
        {"a close refused in the ending",
         {.answers = kFromLast, .keys = kNormalKeys, .fileCloseFault = platform::HardwareFault::WriteProtected}, 1, true,
         {.shown = {"Input past end of file in module", "Permission denied in module"}, .openHandles = 0}},
        // A print server that does not take the job's end has not printed the report.
        {"the printer's close refused in the ending after a normal scan",
         {.answers = entries(2), .keys = "ANSWERS.TXT\r08-01-90\rP\r", .printerCloseStatus = PrinterStatus::Other},
         1, true,
         // Closed once: the ending's second round finds it closed.
         {.shown = {"Device I/O error in module TALLYVX3 at address 5456:"}, .openHandles = 0, .printerCloses = 1}},
        // The first allocation of a tone queue's block; nothing of the run stands yet.
        {"the console's tone queue refused at the start", {.failingAllocationFrom = 512}, 1, true,
         // No location part, and with no console the report goes to the stream as it is.
         {.output = "\r\nOut of memory\r\n\r\n" + std::string(kHitAnyKey) + "\r\n", .noFrames = true}},
        // The channel table alone is 256 pointers; the console's blocks are smaller.
        {"the run's working memory refused at the start", {.failingAllocationFrom = 1024}, 1, true,
         // Nothing was drawn yet: the report starts below the cursor's first place, (1, 1); no location part.
         {.onTheWait = {{2, 1, 80, padded("Out of memory"), "no location part"}, {4, 1, 80, padded(kHitAnyKey)}},
          .keyFlushes = 1}},
        {"the normal end", {.answers = kOneEntry, .keys = kNormalKeys}, 0, false,
         {.atTheEnd = {{23, 4, 28, "Game Over Man! Game Over!"},
                       {24, 1, 80, std::string(80, '\xB1'), "the ending writes nothing"},
                       {25, 1, 80, padded("")}},
          .endCursor = std::pair{24, 1},
          .speakerSilent = true}},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        ProgramRun run;
        run.answerClosingWait();
        EXPECT_EQ(runFrom(run, ending.start), ending.exitCode);
        EXPECT_EQ(run.tookClosingKey(), ending.closingWait);
        if (ending.closingWait && !run.sim.display_.frames.empty()) {
            ASSERT_NE(closingWaitFrame(run), nullptr);
        }
        expectLeft(run, ending.leaves);
    }
}

TEST(RunEnding, TheClosingWaitDropsKeysTypedBeforeAndDuringItsPause) {
    // The pause ends when the wait empties the keyboard buffer; a first run finds that moment.
    std::int64_t pauseEndNs = 0;
    {
        ProgramRun run;
        run.answerClosingWait();
        EXPECT_EQ(run.run("NOTHERE.TXT", "08-01-90", "V"), 1);
        ASSERT_EQ(run.sim.keyboard_.flushTimesNs.size(), 1u);
        pauseEndNs = run.sim.keyboard_.flushTimesNs.front();
    }
    ProgramRun run;
    run.sim.keyboard_.type("NOTHERE.TXT\r08-01-90\rV\ry");  // the y typed ahead of the failure
    run.sim.keyboard_.press(platform::PcKey{'z', 0, false}, pauseEndNs - run::kClosingPauseNs / 2);
    run.answerClosingWait();
    EXPECT_EQ(run::runProgram(run.sim), 1);
    EXPECT_TRUE(run.tookClosingKey()) << "y or z ended the wait";
}

// Memory that runs out while the program makes a text of its own (here the
// layout's time stamp, the clock's first use in the run), outside every
// operation that turns a lack of memory into its failure.
class SimPlatformOutOfTextMemory : public platform::sim::SimPlatform {
public:
    platform::Clock& clock() override { return withoutMemory_; }

private:
    class Clock : public platform::Clock {
    public:
        explicit Clock(platform::Clock& real) : real_(real) {}
        platform::LocalTime localTime() override { throw std::bad_alloc(); }
        std::int64_t monotonicNs() override { return real_.monotonicNs(); }
        void sleepUntilNs(std::int64_t deadlineNs) override { real_.sleepUntilNs(deadlineNs); }

    private:
        platform::Clock& real_;
    };
    Clock withoutMemory_{clock_};
};

TEST(RunEnding, TextMemoryRunningOutAnywhereIsReportedAndEndsThroughTheEnding) {
    SimPlatformOutOfTextMemory sim;
    sim.keyboard_.press(platform::PcKey{'x', 0, false}, ProgramRun::kClosingKeyNs);
    EXPECT_EQ(run::runProgram(sim), 1);
    bool reported = false;
    for (const platform::Frame& frame : sim.display_.frames)
        for (int row = 1; row <= platform::kScreenRows; ++row)
            reported = reported || rowText(frame, row).starts_with("Out of string space in module TALLYVX3 at address 5456:");
    EXPECT_TRUE(reported);
    EXPECT_GE(sim.time.nowNs(), ProgramRun::kClosingKeyNs) << "through the closing key wait";
    EXPECT_EQ(sim.display_.lastFrame().cursorShape, platform::CursorShape::AsFound) << "the console restored";
}

// The second group of a report's address.
std::string addressOf(const ProgramRun& run, std::string_view report) {
    for (const platform::Frame& frame : run.sim.display_.frames)
        for (int row = 1; row <= platform::kScreenRows; ++row) {
            const std::string text = rowText(frame, row);
            if (!text.starts_with(report)) continue;
            const std::size_t at = text.find("at address 5456:");
            if (at != std::string::npos) return text.substr(at + 16, 4);
        }
    return "";
}

TEST(RunEnding, TheAddressNamesTheFailingCallAndStaysTheSameFromRunToRun) {
    const auto missingFile = [] {
        ProgramRun run;
        run.answerClosingWait();
        run.run("NOTHERE.TXT", "08-01-90", "V");
        return addressOf(run, "File not found");
    };
    const auto fromLast = [] {
        ProgramRun run;
        run.answerClosingWait();
        run.runWithFile(kFromLast);
        return addressOf(run, "Input past end of file");
    };
    const auto entryEnded = [] {
        ProgramRun run;
        run.sim.streams_.redirectInput("ANS");
        run::runProgram(run.sim);
        return addressOf(run, "Input past end of file");
    };
    const std::string open = missingFile(), dateLine = fromLast(), entry = entryEnded();
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(missingFile(), open) << "the same call, the same address";
    EXPECT_EQ(fromLast(), dateLine);
    EXPECT_NE(open, dateLine);
    EXPECT_NE(dateLine, entry) << "62 from the answer file and 62 from the entry are two places";

    // The number reads back to the scan driver's file, on the line of the open.
    const unsigned number = std::stoul(open, nullptr, 16);
    const auto files = failures::callSiteFiles();
    ASSERT_GE(number >> failures::kSiteLineBits, 1u);
    ASSERT_LE(number >> failures::kSiteLineBits, files.size());
    EXPECT_EQ(files[(number >> failures::kSiteLineBits) - 1], "scan/scan_driver.cpp");
}

}  // namespace
}  // namespace tallyvox
