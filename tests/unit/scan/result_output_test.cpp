#include "scan/result_output.hpp"

#include <gtest/gtest.h>

#include "support/console_fixture.hpp"

namespace tallyvox::scan {
namespace {

using testing::ConsoleOnSim;

struct OutputOnSim {
    explicit OutputOnSim(OutputMode mode) : printer(at.sim.printer_), output(at.console, printer, request) {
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
    ConsoleOnSim at({true, false});
    at.sim.streams_.redirectOutput();
    devices::PrinterChannel printer(at.sim.printer_);
    ScanRequest request;
    ResultOutput output(at.console, printer, request);
    for (int item = 0; item < 3; ++item) output.noteLineRead();
    EXPECT_EQ(at.sim.streams_.output, " .....Searching..... \r\n .....Searching..... \r\n .....Searching..... \r\n");
}

}  // namespace
}  // namespace tallyvox::scan
