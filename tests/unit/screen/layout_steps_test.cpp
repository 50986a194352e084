// What each drawing step leaves behind, and the steps' writes one by one where
// the screen alone cannot tell them apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/cell_screen.hpp"
#include "support/row_text.hpp"
#include "tests/unit/screen/layout_screen_text.hpp"

namespace tallyvox::screen {
namespace {

using testing::LayoutBench;
using tallyvox::testing::rowText;

using Step = void (ScreenLayout::*)();

struct StepOutcome {
    const char* name;
    Step step;
    int foreground, background;
    int row, column;  // column 81: past the end of the row
};

// In the order the driver calls them.
constexpr StepOutcome kOutcomes[] = {
    {"drawBackdrop", &ScreenLayout::drawBackdrop, 2, 0, 24, kPastEndColumn},
    {"drawClockStamp", &ScreenLayout::drawClockStamp, 14, 0, 2, 1},
    {"drawTitleBox", &ScreenLayout::drawTitleBox, 2, 0, 6, 74},
    {"drawFormBox", &ScreenLayout::drawFormBox, 2, 0, 23, 79},
    {"drawFileField", &ScreenLayout::drawFileField, 4, 0, 11, 76},
    {"drawDateField", &ScreenLayout::drawDateField, 4, 0, 16, 70},
    {"drawModeField", &ScreenLayout::drawModeField, 15, 4, 20, 1},
    {"drawListBox", &ScreenLayout::drawListBox, 2, 0, 23, 54},
};

void expectLeftBehind(const LayoutBench& bench, const StepOutcome& outcome, const char* how) {
    EXPECT_EQ(int(bench.colourInForce()), int(colourByte(outcome.foreground, outcome.background)))
        << outcome.name << " " << how;
    EXPECT_EQ(bench.cursorRow(), outcome.row) << outcome.name << " " << how;
    EXPECT_EQ(bench.cursorColumn(), outcome.column) << outcome.name << " " << how;
}

TEST(LayoutSteps, EachStepLeavesItsColoursAndCursorWhateverCameBefore) {
    // In the driver's order, each step after the ones before it.
    LayoutBench inOrder;
    for (const StepOutcome& outcome : kOutcomes) {
        (inOrder.layout.*outcome.step)();
        expectLeftBehind(inOrder, outcome, "in the driver's order");
    }
    // Each alone, from a cursor and colours of no step's making.
    for (const StepOutcome& outcome : kOutcomes) {
        LayoutBench alone;
        alone.console.moveCursor(13, 40);
        alone.console.setColors(1, 7);
        (alone.layout.*outcome.step)();
        expectLeftBehind(alone, outcome, "alone");
    }
}

TEST(LayoutSteps, BackdropFillsTheTextWindowWithoutScrollingAndLeavesRow25) {
    LayoutBench bench;
    bench.layout.drawBackdrop();
    int wrong = 0;
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            const platform::Cell expected = row <= 24 ? platform::Cell{177, 0x02} : platform::Cell{32, 0x07};
            if (bench.console.cells().cell(row, column) != expected && ++wrong <= 5)
                ADD_FAILURE() << "cell (" << row << ", " << column << ")";
        }
    EXPECT_EQ(wrong, 0);
}

// A standard output that is not the console gets the steps' texts with the new-row
// test of every single write, so the writes show one by one: the backdrop is 1920
// one-character writes (a line end before every 81st), and the stamps are cut into
// their pieces.
TEST(LayoutSteps, RedirectedOutputShowsEveryWriteOfBackdropAndStamp) {
    LayoutBench bench(false);
    bench.layout.drawBackdrop();
    bench.layout.drawClockStamp();

    std::string expected;
    for (int row = 1; row <= 24; ++row) {
        if (row > 1) expected += "\r\n";
        expected += std::string(80, '\xB1');
    }
    // The first blank of the time stamp no longer fits after column 80.
    expected += "\r\n 14:38 \r\n \r\n12/25/91\r\n";
    EXPECT_EQ(bench.sim.streams_.output, expected);
    EXPECT_EQ(bench.console.cells().cell(24, 80), (platform::Cell{32, 0x07})) << "nothing reached the screen";
}

TEST(LayoutSteps, StampsShowHourMinuteAndTheYearsLastTwoDigits) {
    struct Case {
        platform::LocalTime reading;
        const char* row1Left;   // columns 1 to 7
        const char* row1Right;  // columns 72 to 80
    };
    const Case cases[] = {
        {{1990, 1, 8, 9, 5, 30, 0}, " 09:05 ", " 01/08/90"},
        {{1990, 8, 15, 9, 5, 59, 50}, " 09:06 ", " 08/15/90"},
        {{1990, 8, 15, 9, 5, 59, 49}, " 09:05 ", " 08/15/90"},
        {{1999, 12, 31, 23, 59, 59, 50}, " 00:00 ", " 12/31/99"},
        {{2005, 3, 3, 7, 0, 0, 0}, " 07:00 ", " 03/03/05"},
    };
    for (const Case& c : cases) {
        LayoutBench bench;
        bench.sim.clock_.now = c.reading;
        bench.layout.drawClockStamp();
        std::string left, right;
        for (int column = 1; column <= 7; ++column) left += char(bench.console.cells().cell(1, column).code);
        for (int column = 72; column <= 80; ++column) right += char(bench.console.cells().cell(1, column).code);
        EXPECT_EQ(left, c.row1Left) << c.row1Left;
        EXPECT_EQ(right, c.row1Right) << c.row1Right;
        for (int column : {1, 7, 72, 73, 80})
            EXPECT_EQ(int(bench.console.cells().cell(1, column).colour), 0x0E) << "column " << column;
        EXPECT_EQ(int(bench.console.cells().cell(1, 8).colour), 0x07) << "column 8 is the title box's";
    }
}

// Hands out its readings one per call, the last one again once they run out.
class ReadingsClock : public platform::Clock {
public:
    explicit ReadingsClock(std::vector<platform::LocalTime> readings) : readings_(std::move(readings)) {}
    platform::LocalTime localTime() override { return readings_[std::min(calls++, readings_.size() - 1)]; }
    std::int64_t monotonicNs() override { return 0; }
    void sleepUntilNs(std::int64_t) override {}
    std::size_t calls = 0;

private:
    std::vector<platform::LocalTime> readings_;
};

// Across midnight the time comes from the first reading and the date from the second.
TEST(LayoutSteps, TheTimeAndTheDateAreReadOnceEachTimeFirst) {
    LayoutBench bench;
    ReadingsClock clock({{1999, 12, 31, 23, 59, 58, 40}, {2000, 1, 1, 0, 0, 0, 10}});
    ScreenLayout layout(bench.console, clock);
    layout.drawClockStamp();
    EXPECT_EQ(clock.calls, 2u);
    EXPECT_EQ(rowText(bench.console.cells(), 1, 1, 7), " 23:59 ");
    EXPECT_EQ(rowText(bench.console.cells(), 1, 72, 80), " 01/01/00");
}

// A second pass of the mode entry rewrites the label and the one-cell field and
// nothing right of it: what the first pass's entry left there stays.
TEST(LayoutSteps, SecondModePassLeavesTheCellsRightOfTheFieldAsTheFirstLeftThem) {
    LayoutBench bench;
    bench.layout.drawFormBox();
    bench.layout.drawModeField();
    // Three blanks, accepted as an empty entry, echoed in 15 on 4 from (19, 73).
    ASSERT_EQ(bench.takeEntry(19, 73, "   \r", false), "");
    const testing::ScreenCells afterFirstPass = bench.cells();
    ASSERT_EQ(afterFirstPass[18][73], (platform::Cell{32, 0x4F})) << "the entry left (19, 74) in 15 on 4";
    ASSERT_EQ(afterFirstPass[18][74], (platform::Cell{32, 0x4F})) << "the entry left (19, 75) in 15 on 4";

    bench.layout.drawModeField();
    const testing::ScreenCells afterSecondPass = bench.cells();
    for (int column = 74; column <= 80; ++column)
        EXPECT_EQ(afterSecondPass[18][column - 1], afterFirstPass[18][column - 1]) << "(19, " << column << ")";
    EXPECT_TRUE(testing::sameCells(afterFirstPass, afterSecondPass)) << "the rewrite changes nothing else either";
}

}  // namespace
}  // namespace tallyvox::screen
