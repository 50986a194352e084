// The diff renderer's bytes fed to libvterm: after every frame of a long run
// of random changes, the terminal shows exactly the frame.
#include <gtest/gtest.h>
#include <vterm.h>

#include <random>

#include "platform/posix/terminal/screen_renderer.hpp"
#include "vterm_frame.hpp"

namespace tallyvox::platform::posix {
namespace {

using tallyvox::testing::firstDifference;

// One renderer and one terminal go through all 400 frames of a depth. The renderer sends
// differences, so a wrong idea of what the terminal shows would carry over into later frames.
TEST(RendererInATerminal, ShowsEveryFrameOfRandomChangesExactlyAtEachColourDepth) {
    for (const ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Palette256, ColourDepth::TrueColour}) {
        SCOPED_TRACE(int(depth));
        VTerm* vterm = vterm_new(kScreenRows, kScreenColumns);
        vterm_set_utf8(vterm, 1);
        VTermScreen* screen = vterm_obtain_screen(vterm);
        vterm_screen_reset(screen, 1);

        ScreenRenderer renderer(esc::CursorStyles::Decscusr, depth);
        // The fixed seed gives the same frames in each run, so the step named in a failure can be
        // reached again.
        std::mt19937 random(1990);
        Frame frame;
        std::string out;
        for (int step = 0; step < 400; ++step) {
            // A few runs of cells (rows ending in column 80 among them), a few colours, every code.
            const int runs = int(random() % 6);
            for (int run = 0; run < runs; ++run) {
                const int row = int(random() % kScreenRows);
                const int length = 1 + int(random() % 20);
                // One run in four is placed to end in the last column, where a terminal holds back
                // its wrap: a length of 5 then covers columns 75 to 79, counted from 0. The others
                // start anywhere and are cut at the edge.
                const int first = random() % 4 == 0 ? kScreenColumns - length : int(random() % kScreenColumns);
                // Three runs in four share one colour, so the frames mix long stretches without a
                // colour change with sudden ones.
                const auto colour = std::uint8_t(random() % 4 == 0 ? random() % 256 : 0x1E);
                for (int column = first; column < std::min(first + length, kScreenColumns); ++column)
                    frame.cells[std::size_t(row)][std::size_t(column)] = Cell{std::uint8_t(random() % 256), colour};
            }
            frame.cursorShape = random() % 3 == 0 ? CursorShape::Underline : CursorShape::Hidden;
            frame.cursorRow = 1 + int(random() % kScreenRows);
            frame.cursorColumn = 1 + int(random() % kScreenColumns);
            // Emptied for each frame, so the terminal receives no earlier bytes twice.
            out.clear();
            renderer.render(frame, TerminalSize{}, out);
            vterm_input_write(vterm, out.data(), out.size());
            ASSERT_EQ(firstDifference(screen, frame), "") << "after step " << step;
            // A hidden cursor may stand anywhere, so its place is compared only when it shows.
            // libvterm counts from 0 and the frame from 1, hence the added 1.
            if (frame.cursorShape != CursorShape::Hidden) {
                VTermPos cursor{};
                vterm_state_get_cursorpos(vterm_obtain_state(vterm), &cursor);
                ASSERT_EQ(cursor.row + 1, frame.cursorRow) << "after step " << step;
                ASSERT_EQ(cursor.col + 1, frame.cursorColumn) << "after step " << step;
            }
        }
        vterm_free(vterm);
    }
}

}  // namespace
}  // namespace tallyvox::platform::posix
