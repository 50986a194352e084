/*
 * Compares the bytes a ScreenRenderer produces for a frame with the escape sequences and glyphs
 * expected. The renderer remembers what it last sent, so a test renders a first frame to set that
 * state, changes some cells or the cursor, and checks that the next output holds only the
 * difference. Output that is not empty is expected between the begin and end marks of one
 * synchronized update. The terminal size decides whether the frame or a notice is drawn, and
 * forget() drops the remembered state.
 */
#include "platform/posix/terminal/screen_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/posix/text/code_page_437.hpp"

namespace tallyvox::platform::posix {
namespace {

// Private mode 2026 asks the terminal to hold back its display until the matching end, so that a
// half-drawn frame is not seen.
constexpr std::string_view kBegin = "\x1b[?2026h";
constexpr std::string_view kEnd = "\x1b[?2026l";

std::string framed(std::string_view body) {
    std::string out(kBegin);
    out += body;
    out += kEnd;
    return out;
}

// Starts from an empty string on each call, so the result is what this one render added. The state
// between calls lives in the renderer.
std::string renderOnce(ScreenRenderer& renderer, const Frame& frame, TerminalSize size = {}) {
    std::string out;
    renderer.render(frame, size, out);
    return out;
}

std::size_t countOf(std::string_view haystack, std::string_view needle) {
    std::size_t count = 0;
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++count;
    return count;
}

// The form's backdrop: rows 1 to 24 of medium shade, a double-lined box with a shadow, row 25 blank.
Frame backdropWithBox() {
    Frame frame;
    for (auto& row : frame.cells) row.fill(Cell{32, 7});
    // 24 rows of 80 cells make 1920 shaded cells, the number the glyph counts below start from.
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 80; ++column) frame.cells[row][column] = Cell{177, 0x19};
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
        // One row down and one column right of the box's edge. It keeps code 177 and changes only
        // the colours, so it still counts as a shade glyph.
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
    // The box covers 7 rows (2 to 8) of 61 columns (10 to 70), 427 cells, which leaves 1493 shade
    // glyphs. Run-length tricks or skipped cells would change the count.
    EXPECT_EQ(countOf(out, glyphUtf8(177)), 1920u - 7u * 61u);
    EXPECT_LT(out.size(), 12u * 1024u) << "the backdrop with its box is one write of under 12 KB";
}

TEST(ScreenRenderer, SendsNothingWhenNothingChanged) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    const Frame frame = backdropWithBox();
    renderOnce(renderer, frame);
    EXPECT_EQ(renderOnce(renderer, frame), "");
    // A change of the cursor's shape alone must also be remembered once it is sent, or it would go
    // out again with each frame.
    Frame entry = frame;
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
    };
    // The steps build on each other: each body depends on where the last one left the cursor and
    // colours. "X" at column 10 leaves the cursor at 11, so the next step goes back one, and "B"
    // at 12 leaves it at 13, hence the move back of three. From 11 to 40 is then 29 forward. After
    // column 80 the position is uncertain until the wrap happens, so the next move is absolute.
    const Step steps[] = {
        {"one cell", {{{5, 10}, {'X', 7}}}, "\x1b[5;10HX"},
        {"a gap of one blank is written again", {{{5, 10}, {'A', 7}}, {{5, 12}, {'B', 7}}}, "\x1b[DA B"},
        {"a long gap is a forward move", {{{5, 10}, {'C', 7}}, {{5, 40}, {'D', 7}}}, "\x1b[3DC\x1b[29CD"},
        {"a move back on the row", {{{5, 11}, {'E', 7}}, {{6, 1}, {'F', 7}}}, "\x1b[30DE\r\nF"},
        {"a colour change is one SGR", {{{7, 1}, {'G', 0x1E}}, {{7, 2}, {'H', 0x1E}}}, "\r\n\x1b[93;44mGH"},
        {"back to the colours before", {{{7, 3}, {'I', 7}}}, "\x1b[37;40mI"},
        {"blink on is SGR 5", {{{7, 4}, {'J', 0x87}}}, "\x1b[5mJ"},
        {"the last column leaves a wrap pending", {{{8, 80}, {'K', 7}}, {{9, 80}, {'L', 7}}},
         "\x1b[8;80H\x1b[25mK\x1b[9;80HL"},
    };
    for (const Step& step : steps) {
        // The steps count rows and columns from 1 as the terminal does, the frame from 0.
        for (const auto& [at, cell] : step.changes) frame.cells[at.first - 1][at.second - 1] = cell;
        EXPECT_EQ(renderOnce(renderer, frame), framed(step.body)) << step.what;
    }
}

TEST(ScreenRenderer, SendsAnswerFileTextOnlyAsGlyphs) {
    // Text with escape sequences in it: ESC [ 2 J, a bell, a backspace, DEL.
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    Frame frame;
    renderOnce(renderer, frame);
    // The literal is split after \x9b because the "1" would otherwise be read as another digit of
    // the hex escape. That byte alone is the one-byte form of ESC [ on some terminals, so it too
    // must go out as a glyph.
    const std::string_view text = "\x1b[2J\a\b\x7f\x9b" "1m";
    for (std::size_t i = 0; i < text.size(); ++i) frame.cells[10][int(i)] = Cell{std::uint8_t(text[i]), 7};
    // Row index 10 is row 11 on the terminal, and a column left out means column 1.
    std::string expected = "\x1b[11H";
    for (const char c : text) expected += glyphUtf8(std::uint8_t(c));
    EXPECT_EQ(renderOnce(renderer, frame), framed(expected));
}

TEST(ScreenRenderer, ShowsTheCursorInTheShapeOfTheEntryMode) {
    struct Case {
        esc::CursorStyles styles;
        CursorShape shape;
        std::string body;
    };
    // The position and shape come before the sequence that shows the cursor, so it does not appear
    // at its old place or in its old shape. DECSCUSR has no half block, so a full block stands for
    // it there, while the Linux console has one of its own.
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
        renderOnce(renderer, frame);  // hidden
        frame.cursorRow = 11;
        frame.cursorColumn = 56;
        frame.cursorShape = c.shape;
        EXPECT_EQ(renderOnce(renderer, frame), framed(c.body)) << int(c.shape) << " " << int(c.styles);
        frame.cursorShape = CursorShape::Hidden;
        // Hiding needs no move and no shape, only the one sequence.
        EXPECT_EQ(renderOnce(renderer, frame), framed("\x1b[?25l"));
    }
}

TEST(ScreenRenderer, ShowsANoticeOnATerminalTooSmallUntilItGrows) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    Frame frame = backdropWithBox();
    // The size is given as rows, then columns, while the notice names columns first: {20, 60}
    // reads 60x20.
    const std::string notice = renderOnce(renderer, frame, {20, 60});
    EXPECT_NE(notice.find("needs 80x25 or more; this terminal is 60x20."), std::string::npos);
    EXPECT_EQ(notice.find(glyphUtf8(177)), std::string::npos);
    // Changed while only the notice is on the screen, so the redraw after growing must take the
    // current frame and not the one from before.
    frame.cells[0][0] = Cell{'Z', 7};
    EXPECT_EQ(renderOnce(renderer, frame, {20, 60}), "") << "the notice stays, whatever the program writes";
    const std::string grown = renderOnce(renderer, frame, {25, 80});
    EXPECT_NE(grown.find("\x1b[2J"), std::string::npos);
    // One shade glyph fewer than in the first backdrop, 1492, because the "Z" took the place of
    // one.
    EXPECT_EQ(countOf(grown, glyphUtf8(177)), 1920u - 7u * 61u - 1u);
}

TEST(ScreenRenderer, RedrawsEverythingOnceForgotten) {
    ScreenRenderer renderer(esc::CursorStyles::Decscusr);
    const Frame frame = backdropWithBox();
    const std::string first = renderOnce(renderer, frame, {40, 120});
    // Without this call the second render of an unchanged frame would be empty; after it the
    // output must equal the first, clearing of the screen included.
    renderer.forget();
    EXPECT_EQ(renderOnce(renderer, frame, {40, 120}), first);
}

}  // namespace
}  // namespace tallyvox::platform::posix
