/*
 * Holds the renderer to the exact bytes it sends for a sequence of frames. A renderer remembers
 * the cells, pen, cursor and terminal size of its last call, so most tests draw one frame to set
 * that memory and then compare what the next call adds. The order of the calls is therefore part
 * of each expectation. Whole redraws, small changes, the cursor's shape, the notice on a small
 * terminal, the colour depths and the pairing of the update marks are covered in turn.
 */
#include "platform/posix/terminal/screen_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/code_page_437.hpp"

namespace tallyvox::platform::posix {
namespace {

// Setting private mode 2026 asks the terminal to hold back its display until the mode is reset, so
// that a large update appears at once.
constexpr std::string_view kBegin = "\x1b[?2026h";
constexpr std::string_view kEnd = "\x1b[?2026l";

std::string framed(std::string_view body) {
    std::string out(kBegin);
    out += body;
    out += kEnd;
    return out;
}

// The string starts empty, so the result is what this one call sent, while the renderer carries
// its memory over from the calls before.
std::string renderOnce(ScreenRenderer& renderer, const Frame& frame, TerminalSize size = {}) {
    std::string out;
    renderer.render(frame, size, out);
    return out;
}

// The search goes on one byte after each match, so overlapping matches would count too; the
// needles used here can't overlap themselves.
std::size_t countOf(std::string_view haystack, std::string_view needle) {
    std::size_t count = 0;
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++count;
    return count;
}

// The form's backdrop: rows 1 to 24 of medium shade, a double-lined box with a shadow, row 25 blank.
Frame backdropWithBox() {
    Frame frame;
    // Only row 25 keeps these blanks, as the next loop covers the 24 rows above it.
    for (auto& row : frame.cells) row.fill(Cell{32, 7});
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 80; ++column) frame.cells[row][column] = Cell{177, 0x19};
    // The box takes 7 rows and 61 columns, indices from 0, which is the 7 * 61 the tests subtract.
    for (int row = 2; row <= 8; ++row) {
        for (int column = 10; column <= 70; ++column) {
            const bool top = row == 2, bottom = row == 8, left = column == 10, right = column == 70;
            std::uint8_t code = ' ';
            if ((top || bottom) && !left && !right) code = 205;
            if ((left || right) && !top && !bottom) code = 186;
            if (top && left) code = 201;
            if (top && right) code = 187;
            if (bottom && left) code = 200;
            if (bottom && right) code = 188;
            frame.cells[row][column] = Cell{code, 0x4F};
        }
        // One row down and one column right of the box, so no later row of the box overwrites it.
        // The code is still 177: shadow cells change colour only and stay in the count of shade
        // glyphs.
        frame.cells[row + 1][71] = Cell{177, 0x08};  // the shadow
    }
    return frame;
}

TEST(ScreenRenderer, DrawsTheFirstFrameWholeInOneSynchronizedUpdate) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    const std::string out = renderOnce(renderer, backdropWithBox());
    ASSERT_TRUE(out.starts_with(std::string(kBegin) + "\x1b[0m\x1b[H\x1b[2J"));
    EXPECT_TRUE(out.ends_with(kEnd));
    EXPECT_EQ(countOf(out, kBegin), 1u);
    // 24 rows of 80 are 1920 shaded cells, and the box hides 427 of them, which leaves 1493.
    EXPECT_EQ(countOf(out, glyphUtf8(177)), 1920u - 7u * 61u);
    EXPECT_LT(out.size(), 12u * 1024u) << "the backdrop with its box is one write of under 12 KB";
}

TEST(ScreenRenderer, SendsNothingWhenNothingChanged) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    const Frame frame = backdropWithBox();
    renderOnce(renderer, frame);
    EXPECT_EQ(renderOnce(renderer, frame), "");
    Frame entry = frame;
    // A changed cursor is sent once as well; after that the same frame must be silent again.
    entry.cursorShape = CursorShape::Underline;
    renderOnce(renderer, entry);
    EXPECT_EQ(renderOnce(renderer, entry), "");
}

TEST(ScreenRenderer, SendsOnlyTheChangedCellsWithTheFewestMoves) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    Frame frame;
    renderOnce(renderer, frame);

    struct Step {
        const char* what;
        std::vector<std::pair<std::pair<int, int>, Cell>> changes;  // (row, column) from 1
        std::string body;
        bool synchronized;  // a change in more than one place
    };
    // The steps build on each other, since each starts where the last left the cursor and the pen;
    // moving or dropping one changes the bytes of those after it. The first leaves the cursor in
    // column 11, so the second goes back one to column 10, writes A, the blank and B, and ends in
    // column 13. The third then goes back 3 for C and from column 11 forward 29 to column 40 for
    // D.
    const Step steps[] = {
        {"one cell", {{{5, 10}, {'X', 7}}}, "\x1b[5;10HX", false},
        {"a gap of one blank is written again", {{{5, 10}, {'A', 7}}, {{5, 12}, {'B', 7}}}, "\x1b[DA B", false},
        {"a long gap is a forward move", {{{5, 10}, {'C', 7}}, {{5, 40}, {'D', 7}}}, "\x1b[3DC\x1b[29CD", true},
        {"a move back on the row", {{{5, 11}, {'E', 7}}, {{6, 1}, {'F', 7}}}, "\x1b[30DE\r\nF", true},
        {"a colour change is one SGR", {{{7, 1}, {'G', 0x1E}}, {{7, 2}, {'H', 0x1E}}}, "\r\n\x1b[93;44mGH", false},
        {"back to the colours before", {{{7, 3}, {'I', 7}}}, "\x1b[37;40mI", false},
        {"blink on is SGR 5", {{{7, 4}, {'J', 0x87}}}, "\x1b[5mJ", false},
        {"the last column leaves a wrap pending", {{{8, 80}, {'K', 7}}, {{9, 80}, {'L', 7}}},
         "\x1b[8;80H\x1b[25mK\x1b[9;80HL", true},
    };
    for (const Step& step : steps) {
        for (const auto& [at, cell] : step.changes) frame.cells[at.first - 1][at.second - 1] = cell;
        // Update marks are expected only where the step changes separate places; a single run of
        // cells goes out bare.
        EXPECT_EQ(renderOnce(renderer, frame), step.synchronized ? framed(step.body) : step.body) << step.what;
    }
}

TEST(ScreenRenderer, SendsAnswerFileTextOnlyAsGlyphs) {
    // Text with escape sequences in it: ESC [ 2 J, a bell, a backspace, DEL.
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    Frame frame;
    renderOnce(renderer, frame);
    // The literal is split because a hex escape takes in every hex digit that follows, so the 1
    // would become part of it. 0x9B is the one-byte form of ESC [.
    const std::string_view text = "\x1b[2J\a\b\x7f\x9b" "1m";
    for (std::size_t i = 0; i < text.size(); ++i) frame.cells[10][int(i)] = Cell{std::uint8_t(text[i]), 7};
    // One move to the start of row 11 and then glyphs only: ten cells side by side need no further
    // moves, and their colour is the pen's already.
    std::string expected = "\x1b[11H";
    for (const char c : text) expected += glyphUtf8(std::uint8_t(c));
    EXPECT_EQ(renderOnce(renderer, frame), expected);
}

TEST(ScreenRenderer, ShowsTheCursorInTheShapeOfTheEntryMode) {
    struct Case {
        esc::CursorStyles styles;
        CursorShape shape;
        std::string body;
    };
    // The move and the shape come before the cursor is shown, so it never appears in the old place
    // or shape. DECSCUSR knows no half block, so a full block stands in for it; the Linux console
    // has one of its own.
    const Case cases[] = {
        {esc::CursorStyles::Decscusr, CursorShape::Underline, "\x1b[11;56H\x1b[3 q\x1b[?25h"},
        {esc::CursorStyles::Decscusr, CursorShape::HalfBlock, "\x1b[11;56H\x1b[1 q\x1b[?25h"},
        {esc::CursorStyles::Decscusr, CursorShape::AsFound, "\x1b[11;56H\x1b[0 q\x1b[?25h"},
        {esc::CursorStyles::LinuxConsole, CursorShape::Underline, "\x1b[11;56H\x1b[?2c\x1b[?25h"},
        {esc::CursorStyles::LinuxConsole, CursorShape::HalfBlock, "\x1b[11;56H\x1b[?4c\x1b[?25h"},
        {esc::CursorStyles::LinuxConsole, CursorShape::AsFound, "\x1b[11;56H\x1b[?0c\x1b[?25h"},
    };
    for (const Case& c : cases) {
        ScreenRenderer renderer(c.styles);
        Frame frame;
        // Gets the first full draw out of the way, so that the next call sends the cursor's bytes
        // alone.
        renderOnce(renderer, frame);  // hidden
        frame.cursorRow = 11;
        frame.cursorColumn = 56;
        frame.cursorShape = c.shape;
        EXPECT_EQ(renderOnce(renderer, frame), c.body) << int(c.shape) << " " << int(c.styles);
        frame.cursorShape = CursorShape::Hidden;
        // Hiding needs neither a move nor a shape.
        EXPECT_EQ(renderOnce(renderer, frame), "\x1b[?25l");
    }
}

TEST(ScreenRenderer, ShowsANoticeOnATerminalTooSmallUntilItGrows) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    Frame frame = backdropWithBox();
    // The size is given as rows, then columns, while the notice names columns first: {20, 60}
    // reads 60x20.
    const std::string notice = renderOnce(renderer, frame, {20, 60});
    // Each sentence on a line of its own where the two do not fit on one (in 59 columns).
    EXPECT_NE(notice.find("TALLYVOX needs 80x25; this terminal is 60x20.\r\nMake it larger, or press Ctrl-C to quit."),
              std::string::npos)
        << notice;
    // A single row too few is enough to bring up the notice.
    EXPECT_NE(renderOnce(renderer, frame, {24, 80}).find("this terminal is 80x24.\r\nMake it larger"), std::string::npos);
    EXPECT_NE(renderOnce(renderer, frame, {10, 100}).find("this terminal is 100x10. Make it larger, or press Ctrl-C to quit."),
              std::string::npos);
    EXPECT_NE(renderOnce(renderer, frame, {5, 20}).find("TALLYVOX needs\r\n80x25; this\r\nterminal is 20x5.\r\nMake it larger,"),
              std::string::npos)
        << "in words, in as many rows as there are";
    // Puts the notice for 20 rows by 60 columns back on the screen after the other sizes. Without
    // this the silence expected below would fail, because a new size draws the notice anew.
    renderOnce(renderer, frame, {20, 60});
    EXPECT_EQ(notice.find(glyphUtf8(177)), std::string::npos);
    frame.cells[0][0] = Cell{'Z', 7};
    EXPECT_EQ(renderOnce(renderer, frame, {20, 60}), "") << "the notice stays, whatever the program writes";
    // Exactly 25 by 80 is large enough. The Z written while the notice stood must show up in the
    // redraw, which is why one shade glyph fewer is counted.
    const std::string grown = renderOnce(renderer, frame, {25, 80});
    EXPECT_NE(grown.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(countOf(grown, glyphUtf8(177)), 1920u - 7u * 61u - 1u);
}

TEST(ScreenRenderer, RedrawsEverythingOnceForgotten) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    const Frame frame = backdropWithBox();
    const std::string first = renderOnce(renderer, frame, {40, 120});
    renderer.forget();
    // Equal to the first drawing byte for byte, so the reset and the clearing of the screen are
    // sent again too.
    EXPECT_EQ(renderOnce(renderer, frame, {40, 120}), first);
}

TEST(ScreenRenderer, SendsThePicturesOwnColoursAtEachDepth) {
    struct Case {
        ColourDepth depth;
        Cell cell;
        std::string body;
    };
    // In the colour byte the low four bits are the foreground, the next three the background and
    // the top one blink: 0x9F is 15 on 1, blinking. A full block of 0x7E becomes a blank on colour
    // 14, SGR 103, a bright background that the three bits could not name. Its old background 7
    // stands out too little on 14, so the foreground sent is black.
    const Case cases[] = {
        // Brown on black, the frames' colours.
        {ColourDepth::Sixteen, {'A', 0x06}, "\x1b[0;33;40mA"},
        {ColourDepth::Palette256, {'A', 0x06}, "\x1b[0;38;5;130;48;5;16mA"},
        {ColourDepth::TrueColour, {'A', 0x06}, "\x1b[0;38;2;170;85;0;48;2;0;0;0mA"},
        // Bright white on blue, blinking.
        {ColourDepth::Sixteen, {'B', 0x9F}, "\x1b[0;97;44;5mB"},
        {ColourDepth::Palette256, {'B', 0x9F}, "\x1b[0;38;5;231;48;5;19;5mB"},
        {ColourDepth::TrueColour, {'B', 0x9F}, "\x1b[0;38;2;255;255;255;48;2;0;0;170;5mB"},
        // A full block in c on b is a blank on c, a bright c too; the blank's
        // foreground, where only the cursor shows, is b where b stands out on c, else white or black.
        {ColourDepth::Sixteen, {219, 0x04}, "\x1b[0;97;41m "},
        {ColourDepth::Sixteen, {219, 0x1C}, "\x1b[0;30;101m "},
        {ColourDepth::Sixteen, {219, 0x7E}, "\x1b[0;30;103m "},
        {ColourDepth::Palette256, {219, 0x04}, "\x1b[0;38;5;231;48;5;124m "},
        {ColourDepth::TrueColour, {219, 0x04}, "\x1b[0;38;2;255;255;255;48;2;170;0;0m "},
        // A blank of its own the same (black on red), and one whose foreground stands out kept.
        {ColourDepth::Sixteen, {' ', 0x40}, "\x1b[0;97;41m "},
        {ColourDepth::Sixteen, {' ', 0x17}, "\x1b[0;37;44m "},
    };
    for (const Case& c : cases) {
        ScreenRenderer renderer(esc::CursorStyles::Decscusr, c.depth);
        Frame frame;
        frame.cells[0][0] = c.cell;
        // The colours before the run are unknown: the pen is set whole, from a reset.
        const std::string out = renderOnce(renderer, frame);
        // The cell is the top left one, so no move comes between the clearing and the pen.
        const std::string placed = "\x1b[2J" + c.body;
        EXPECT_NE(out.find(placed), std::string::npos) << int(c.depth) << " colour " << int(c.cell.colour);
    }
}

TEST(ScreenRenderer, ChangesOnlyThePartOfThePenThatDiffers) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr, ColourDepth::TrueColour);
    Frame frame;
    renderOnce(renderer, frame);
    frame.cells[0][0] = Cell{'X', 0x07};
    frame.cells[0][1] = Cell{'Y', 0x47};
    frame.cells[0][2] = Cell{219, 0x17};  // a blank in blue on light grey: both change
    frame.cells[0][3] = Cell{219, 0x07};  // a blank in black on light grey: only the foreground
    // X needs no colours, as the first frame left the pen at light grey on black. Y differs in its
    // background only, so the foreground isn't sent again. The full block of 0x17 turns into a
    // blank with foreground 1 on background 7, and the last one keeps that background.
    EXPECT_EQ(renderOnce(renderer, frame),
              "\x1b[HX\x1b[48;2;170;0;0mY\x1b[38;2;0;0;170;48;2;170;170;170m \x1b[38;2;0;0;0m ");
}

TEST(ScreenRenderer, GivesTheCursorTheStyleTheTerminalReported) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    Frame frame;
    frame.cursorShape = CursorShape::AsFound;
    frame.cursorRow = 3;
    frame.cursorColumn = 1;
    renderOnce(renderer, frame);
    renderer.setCursorAsFound("\x1b[2 q");
    // Position and visibility are as before, so neither a move nor a show goes with the new style.
    EXPECT_EQ(renderOnce(renderer, frame), "\x1b[2 q") << "the shape shown as found is set again";
    EXPECT_EQ(renderOnce(renderer, frame), "");
}

TEST(ScreenRenderer, SendsSynchronizedOutputMarksOnlyInPairs) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    std::string all;
    Frame frame = backdropWithBox();
    all += renderOnce(renderer, frame);
    // The steps mix single changes, changes in two places at every third step, a cursor that comes
    // and goes, and at step 20 a terminal too small, which makes step 21 redraw everything.
    for (int step = 0; step < 30; ++step) {
        frame.cells[step % 25][(step * 7) % 80] = Cell{std::uint8_t('a' + step % 26), 0x1E};
        if (step % 3 == 0) frame.cells[(step + 12) % 25][(step * 11) % 80] = Cell{'#', 0x4F};
        frame.cursorShape = step % 2 == 0 ? CursorShape::Underline : CursorShape::Hidden;
        all += renderOnce(renderer, frame, step == 20 ? TerminalSize{20, 60} : TerminalSize{});
    }
    EXPECT_EQ(countOf(all, kBegin), countOf(all, kEnd));
    std::size_t at = 0;
    for (std::size_t begin = all.find(kBegin); begin != std::string::npos; begin = all.find(kBegin, at)) {
        const std::size_t end = all.find(kEnd, begin);
        ASSERT_NE(end, std::string::npos);
        // When no further begin mark exists, find returns npos, the largest value, so the
        // comparison is false and the last pair passes.
        EXPECT_EQ(all.find(kBegin, begin + 1) < end, false) << "a begin mark inside a synchronized update";
        at = end;
    }
}

}  // namespace
}  // namespace tallyvox::platform::posix
