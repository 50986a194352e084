#include "scan/result_output.hpp"

#include <gtest/gtest.h>

#include "support/console_fixture.hpp"

namespace tallyvox::scan {
namespace {

using testing::ConsoleOnSim;

struct OutputOnSim {
    explicit OutputOnSim(OutputMode mode, screen::ConsoleRouting routing = {})
        : at(routing), printer(at.sim.printer_), output(at.console, printer, request) {
        if (!routing.outputIsConsole) at.sim.streams_.redirectOutput();
        request.mode = mode;
        request.scanFromText = "08-01-90";
    }
    ConsoleOnSim at;
    devices::PrinterChannel printer;
    ScanRequest request;
    ResultOutput output;
};

// The status line after each step: what columns 3 to 24 hold, and their colour.
TEST(ResultOutput, TheStatusLineAlternatesBetweenSearchingAndPrinting) {
    struct Case {
        OutputMode mode;
        const char* afterEntry;
        std::pair<int, int> cursor;  // after the line end of the printing text, or of the listed entry
    };
    const Case cases[] = {
        {OutputMode::Print, " ......Printing...... ", {22, 1}},  // from column 4: column 3 and 24 keep the searching text's blanks
        {OutputMode::Both, "......Printing......  ", {10, 1}},
    };
    for (const Case& c : cases) {
        OutputOnSim run(c.mode);
        run.output.noteLineRead();
        EXPECT_EQ(run.at.rowText(21, 3, 24), " .....Searching.....  ");
        run.output.putEntry({"From: A", "09-01-90"});
        EXPECT_EQ(run.at.rowText(21, 3, 24), c.afterEntry);
        for (int column = 3; column <= 23; ++column) EXPECT_EQ(run.at.colourAt(21, column), 0x0B);
        EXPECT_EQ(run.at.cursor(), c.cursor);
        run.output.noteLineRead();
        EXPECT_EQ(run.at.rowText(21, 3, 24), " .....Searching.....  ");
    }
}

TEST(ResultOutput, TheSearchingTextOverAnUnchangedStatusLinePresentsNothing) {
    OutputOnSim run(OutputMode::View);
    run.output.noteLineRead();
    run.at.console.pollKey();  // presents what was written: the searching text is shown
    const std::size_t shown = run.at.sim.display_.frames.size();
    run.at.sim.keyboard_.type("k");
    run.at.console.pollKey();  // back to work: frames paced again
    for (int item = 0; item < 10000; ++item) run.output.noteLineRead();
    run.at.sim.time.advanceTo(run.at.sim.time.nowNs() + 1'000'000'000);
    for (int item = 0; item < 10000; ++item) run.output.noteLineRead();
    EXPECT_EQ(run.at.sim.display_.frames.size(), shown) << "nothing changed, nothing presented";
}

// A change not yet presented when the scan goes on with nothing new to write
// is still shown once its frame is due, not left behind a stale picture
// until the scan ends.
TEST(ResultOutput, AChangeBeforeRepeatedSearchingTextsIsPresentedWhileTheScanGoesOn) {
    OutputOnSim run(OutputMode::Print);
    run.at.console.pollKey();  // presents the cleared screen
    run.at.sim.keyboard_.type("k");
    run.at.console.pollKey();  // back to work: frames paced again
    const std::size_t shown = run.at.sim.display_.frames.size();
    run.output.noteLineRead();
    run.output.putEntry({"From: A", "09-01-90"});
    run.output.noteLineRead();  // the status line now differs from what is shown
    run.at.sim.time.advanceTo(run.at.sim.time.nowNs() + 1'000'000'000);  // the scan works on
    for (int item = 0; item < 10000; ++item) run.output.noteLineRead();
    ASSERT_GT(run.at.sim.display_.frames.size(), shown) << "the changed status line was never presented";
    const platform::Frame& last = run.at.sim.display_.frames.back();
    std::string status;
    for (int column = 3; column <= 23; ++column) status += char(last.cells[20][column - 1].code);
    EXPECT_EQ(status, " .....Searching..... ");
}

TEST(ResultOutput, TheSearchingTextIsWrittenAgainOnceAnythingElseWasDone) {
    OutputOnSim run(OutputMode::View);
    run.output.noteLineRead();
    run.at.console.moveCursor(21, 5);
    run.at.console.writeText("XY");
    run.at.console.moveCursor(3, 3);
    run.at.console.setColors(14, 1);
    run.output.noteLineRead();
    EXPECT_EQ(run.at.rowText(21, 3, 23), " .....Searching..... ");
    EXPECT_EQ(run.at.colourAt(21, 5), 0x0B);
    EXPECT_EQ(run.at.cursor(), (std::pair{22, 1}));
    // A cursor move alone, or a colour change alone, is undone as well.
    run.at.console.moveCursor(5, 5);
    run.output.noteLineRead();
    EXPECT_EQ(run.at.cursor(), (std::pair{22, 1}));
    run.at.console.setColors(2, 0);
    run.output.noteLineRead();
    run.at.console.writeText("Z");
    EXPECT_EQ(run.at.colourAt(22, 1), 0x0B) << "the colours in force are the searching text's again";
}

TEST(ResultOutput, ARedirectedOutputGetsEverySearchingText) {
    OutputOnSim run(OutputMode::View, {true, false});
    for (int item = 0; item < 3; ++item) run.output.noteLineRead();
    EXPECT_EQ(run.at.sim.streams_.output, " .....Searching..... \r\n .....Searching..... \r\n .....Searching..... \r\n");
}

// With the keyboard the console and the output redirected, the pause's prompt
// goes to the output. It is paced like the frames on the screen, one write a
// 60th of a second, so waiting for the key neither spins nor floods the output.
TEST(ResultOutput, ThePauseToARedirectedOutputWritesOnePromptAFrame) {
    OutputOnSim run(OutputMode::View, {true, false});
    for (int entry = 0; entry < 11; ++entry) run.output.putEntry({"From: A", "09-01-90"});
    std::string& output = run.at.sim.streams_.output;
    output.clear();
    const std::int64_t pauseStartNs = run.at.sim.time.nowNs();
    // No key comes: the simulated keyboard gives up after many empty polls.
    EXPECT_THROW(run.output.putEntry({"From: A", "09-01-90"}), platform::sim::SimStuck);
    std::size_t prompts = 0;
    for (std::size_t at = output.find(kPausePrompt); at != std::string::npos; at = output.find(kPausePrompt, at + 1)) ++prompts;
    const std::int64_t frames = (run.at.sim.time.nowNs() - pauseStartNs) / screen::kFrameIntervalNs;
    EXPECT_GT(prompts, 1000u);
    // The first cycle's four prompts come before any poll, unpaced like any work.
    EXPECT_LE(std::int64_t(prompts), frames + 5) << "prompts written faster than one a frame";
}

}  // namespace
}  // namespace tallyvox::scan
