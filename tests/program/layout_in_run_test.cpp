// The layout as a whole run draws it: the screen shown at the first entry and
// at the mode entry, and the list box once the form is done, from the frames
// the simulated display was shown.
#include <gtest/gtest.h>

#include <optional>

#include "run/run_program.hpp"
#include "tests/support/program_run.hpp"
#include "tests/unit/screen/layout_screen_text.hpp"

namespace tallyvox::screen {
namespace {

using testing::ScreenCells;

// The first frame shown while the line entry waits with the cursor at (row, column).
std::optional<platform::Frame> frameWaitingAt(const platform::sim::SimDisplay& display, int row, int column) {
    for (const platform::Frame& frame : display.frames)
        if (frame.cursorShape == platform::CursorShape::Underline && frame.cursorRow == row &&
            frame.cursorColumn == column)
            return frame;
    return std::nullopt;
}

TEST(LayoutInRun, TheRunShowsTheLayoutAtItsMoments) {
    tallyvox::testing::ProgramRun run;
    run.sim.clock_.now = testing::kFixedClock;
    run.writeFile("ANSWERS.TXT", "");  // an empty answer file
    EXPECT_EQ(run.run("answers.txt", "08-01-90", "v"), 0);
    const auto& display = run.sim.display_;

    // At the first entry: the picture up to the answer file field.
    const auto atFileEntry = frameWaitingAt(display, 11, 56);
    ASSERT_TRUE(atFileEntry) << "no frame shown at the answer file entry";
    EXPECT_TRUE(testing::sameCells(testing::readGoldenScreen("layout_file_field.golden"), atFileEntry->cells));

    // At the mode entry the list box is not drawn yet: columns 1 to 54 of rows 8 to 23 are backdrop.
    const auto atModeEntry = frameWaitingAt(display, 19, 73);
    ASSERT_TRUE(atModeEntry) << "no frame shown at the mode entry";
    for (int row = 8; row <= 23; ++row)
        for (int column = 1; column <= 54; ++column)
            EXPECT_EQ(atModeEntry->cells[row - 1][column - 1], (platform::Cell{177, 0x02}))
                << "(" << row << ", " << column << ")";

    // At the end: the list box picture, but for the count line on row 21 and the
    // closing message on row 23, which are written over it.
    ScreenCells last = display.lastFrame().cells;
    ScreenCells golden = testing::readGoldenScreen("layout_list_box.golden");
    for (int row : {21, 23}) {
        last[row - 1] = {};
        golden[row - 1] = {};
    }
    EXPECT_TRUE(testing::sameCells(golden, last));
}

}  // namespace
}  // namespace tallyvox::screen
