/*
 * Exercises a console's cursor movement, colours, scrolling, control codes and argument checks
 * through its public calls, then reads the outcome back from the simulated screen. The tests build
 * a ConsoleOnSim, place the cursor and colours, write, and compare cursor(), rowText() and
 * colourAt() with fixed values. Table tests build a new console for each case, so no cursor,
 * colour or cell carries over between cases. Rows and columns count from 1, and column 81 stands
 * for a cursor waiting past the end of a full row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failures/fatal_error.hpp"
#include "support/console_fixture.hpp"

namespace tallyvox::screen {
namespace {

using testing::ConsoleOnSim;

// One step of a case: a text to write, or a line end when endLine is set.
struct Step {
    std::string text;
    bool endLine = false;
};
Step text(std::string t) { return Step{std::move(t), false}; }
Step lineEnd() { return Step{{}, true}; }

// One row of the placement table: a starting cursor, the items written from there, the cursor that
// must result, and one stretch of cells to compare.
struct PlacementCase {
    const char* name;
    int row, column;  // where the cursor starts
    std::vector<Step> steps;
    int endRow, endColumn;  // the cursor afterwards (81: past the end of the row)
    int checkRow, checkFirst;
    // Its length decides how many cells are read, so trailing blanks count: "x  " from column 62
    // also demands that columns 63 and 64 are blank.
    std::string expected;  // the cells from (checkRow, checkFirst) on
};

// A text longer than the cells left on its row starts on the next row, unless it already starts in
// column 1. From column 75 six cells are left, so ten characters go to row 6 and end at column 11.
// A hundred from column 3 move to row 6 first, fill it, and leave twenty on row 7; from column 1
// they fill row 5 and run on.
TEST(WritingRules, PlaceEachItemByItsOwnNewRowTest) {
    const std::string ten = "ABCDEFGHIJ";
    // The character at index i is the digit i % 10, so a run shifted by one cell no longer
    // matches.
    const std::string hundred = [] { std::string s; for (int i = 0; i < 100; ++i) s += char('0' + i % 10); return s; }();
    // Literals such as "\x0b" "C" are split because a hex escape takes in every hex digit that
    // follows, and C or B would become part of the code. The text holding code 0 is built with an
    // explicit length, since a plain literal would end at that zero.
    const PlacementCase cases[] = {
        {"six from 75 fill the row", 5, 75, {text("ABCDEF")}, 5, 81, 5, 75, "ABCDEF"},
        {"line end from past the end goes one row", 5, 75, {text("ABCDEF"), lineEnd()}, 6, 1, 6, 1, "    "},
        {"ten from 75 start on the next row", 5, 75, {text(ten)}, 6, 11, 6, 1, ten},
        {"ten from 75 leave row 5 alone", 5, 75, {text(ten)}, 6, 11, 5, 75, "      "},
        {"a hundred from column 1 run on", 5, 1, {text(hundred)}, 6, 21, 6, 1, hundred.substr(80)},
        {"a hundred from column 3 move first", 5, 3, {text(hundred)}, 7, 21, 6, 1, hundred.substr(0, 80)},
        {"sixty, blank, twenty from 3", 5, 3, {text(std::string(60, 'x')), text(" "), text(std::string(20, 'y'))}, 6, 21,
         6, 1, std::string(20, 'y')},
        {"sixty and blank stay on the row", 5, 3, {text(std::string(60, 'x')), text(" "), text(std::string(20, 'y'))},
         6, 21, 5, 62, "x  "},
        {"an empty text past the end moves nothing", 5, 75, {text("ABCDEF"), text("")}, 5, 81, 6, 1, "  "},
        {"a text that just fits stays", 5, 71, {text(ten)}, 5, 81, 5, 71, ten},
        {"one past the end starts the next row", 5, 75, {text("ABCDEF"), text("G")}, 6, 2, 6, 1, "G"},
        {"line end on row 22", 22, 5, {lineEnd()}, 23, 1, 22, 1, " "},
        {"line end on row 23", 23, 5, {lineEnd()}, 24, 1, 23, 1, " "},
        {"backspace shows its glyph", 3, 1, {text("A\bB")}, 3, 4, 3, 1, "A\bB"},
        {"codes 0 to 6 and 27 are glyphs", 3, 1, {text(std::string("\0\1\6\x1b\x7f", 5))}, 3, 6, 3, 1,
         std::string("\0\1\6\x1b\x7f", 5)},
        {"tab from column 1", 3, 1, {text("\tX")}, 3, 10, 3, 1, "        X"},
        {"tab from column 8 puts one blank", 3, 1, {text("1234567\tX")}, 3, 10, 3, 1, "1234567 X"},
        {"tab from column 9 goes to 17", 3, 1, {text("12345678\tX")}, 3, 18, 3, 9, "        X"},
        {"tab from column 80 goes past the end", 3, 80, {text("\t")}, 3, 81, 3, 80, " "},
        {"line feed code inside a text", 3, 5, {text("AB\nCD")}, 4, 3, 4, 1, "CD"},
        {"carriage return code inside a text", 3, 5, {text("AB\rCD")}, 4, 3, 4, 1, "CD"},
        {"code 11 homes the cursor", 3, 5, {text("AB\x0b" "C")}, 1, 2, 1, 1, "C"},
        {"code 28 moves right", 3, 5, {text("A\x1c" "B")}, 3, 8, 3, 5, "A B"},
        {"code 28 from column 80 wraps", 3, 80, {text("\x1c"), text("B")}, 4, 2, 4, 1, "B"},
        {"code 28 on row 24 stays", 24, 80, {text("\x1c"), text("B")}, 24, 81, 24, 80, "B"},
        {"code 28 on row 25 stays", 25, 80, {text("\x1c"), text("B")}, 25, 81, 25, 80, "B"},
        {"a tab past the end of a long text goes on the next row", 3, 1, {text(std::string(80, 'x') + "\tX")}, 4,
         10, 4, 1, "        X"},
        {"the new-row test counts control codes too", 3, 80, {text("\x1c" "B")}, 4, 3, 4, 2, "B"},
        {"code 29 moves left", 3, 5, {text("AB\x1d" "C")}, 3, 7, 3, 5, "AC"},
        {"code 29 from column 1 goes up", 3, 1, {text("\x1d" "C")}, 2, 81, 2, 80, "C"},
        {"code 29 on row 1 stays in column 1", 1, 1, {text("\x1d" "C")}, 1, 2, 1, 1, "C"},
        {"code 29 on row 25 stays in column 1", 25, 1, {text("\x1d" "C")}, 25, 2, 25, 1, "C"},
        {"code 30 moves up", 3, 5, {text("\x1e" "C")}, 2, 6, 2, 5, "C"},
        {"code 30 on row 1 stays", 1, 5, {text("\x1e" "C")}, 1, 6, 1, 5, "C"},
        {"code 30 on row 25 stays", 25, 5, {text("\x1e" "C")}, 25, 6, 25, 5, "C"},
        {"code 31 moves down", 3, 5, {text("\x1f" "C")}, 4, 6, 4, 5, "C"},
        {"code 31 on row 24 stays", 24, 5, {text("\x1f" "C")}, 24, 6, 24, 5, "C"},
        {"code 31 on row 25 stays", 25, 5, {text("\x1f" "C")}, 25, 6, 25, 5, "C"},
        {"a bell moves nothing", 3, 5, {text("A\aB")}, 3, 7, 3, 5, "AB"},
    };
    for (const auto& c : cases) {
        ConsoleOnSim at;
        at.console.moveCursor(c.row, c.column);
        // Each step must be its own call, because the new-row test looks at one text at a time.
        // Sixty, a blank and twenty from column 3 leave the first 61 characters on row 5; joined
        // into one text of 81 they would all move to row 6.
        for (const Step& step : c.steps) {
            if (step.endLine) at.console.endLine();
            else at.console.writeText(step.text);
        }
        EXPECT_EQ(at.cursor(), std::make_pair(c.endRow, c.endColumn)) << c.name;
        EXPECT_EQ(at.rowText(c.checkRow, c.checkFirst, c.checkFirst + int(c.expected.size()) - 1), c.expected)
            << c.name;
    }
}

// 1920 is 24 rows of 80. The last character fills row 24, column 80, and leaves the cursor at
// column 81 without scrolling; only a further character would scroll. Row 25 lies outside this
// window and keeps its blanks in colour 7.
TEST(WritingRules, BackdropOf1920CharactersFillsTheWindowWithoutScrolling) {
    ConsoleOnSim at;
    at.console.setColors(2, 0);
    at.console.moveCursor(1, 1);
    for (int i = 0; i < 1920; ++i) at.console.writeText(TextConsole::charText(177));
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(at.rowText(row), std::string(80, char(177))) << "row " << row;
        EXPECT_EQ(at.colourAt(row, 80), 2) << "row " << row;
    }
    EXPECT_EQ(at.rowText(25), std::string(80, ' '));
    EXPECT_EQ(at.colourAt(25, 1), 7);
    EXPECT_EQ(at.cursor(), std::make_pair(24, 81));
    // Moving away from the waiting position past column 80 must drop the pending row change.
    at.console.moveCursor(3, 4);
    EXPECT_EQ(at.cursor(), std::make_pair(3, 4));
}

// Filling the last cell and scrolling are separate events: "A" only parks the cursor at column 81,
// and "B" is what pushes rows 1 to 24 up by one. "A" therefore ends on row 23, still in column 80,
// and "B" starts the fresh row 24.
TEST(WritingRules, TheSecondCharacterAt24And80ScrollsRows1To24Only) {
    ConsoleOnSim at;
    at.console.moveCursor(1, 1);
    at.console.writeText("top");
    at.console.moveCursor(25, 1);
    at.console.writeText("row 25");
    at.console.moveCursor(24, 80);
    at.console.setColors(14, 1);
    at.console.writeText("A");
    EXPECT_EQ(at.rowText(1, 1, 3), "top");
    EXPECT_EQ(at.cursor(), std::make_pair(24, 81));
    at.console.writeText("B");
    EXPECT_EQ(at.cursor(), std::make_pair(24, 2));
    EXPECT_EQ(at.rowText(1, 1, 3), "   ");  // "top" scrolled away
    EXPECT_EQ(at.rowText(23, 80, 80), "A");
    EXPECT_EQ(at.rowText(24), "B" + std::string(79, ' '));
    // Background 1 gives the high hex digit and foreground 14 the low one, hence 0x1E, even in
    // column 40 where nothing was written.
    EXPECT_EQ(at.colourAt(24, 40), 0x1E);  // the new row takes the colours in force
    EXPECT_EQ(at.rowText(25, 1, 6), "row 25");
}

// A line end on row 25 acts like one on row 24: rows 1 to 24 move up, the cursor goes to row 24,
// column 1, and row 25 keeps its text. "second" moving from row 2 to row 1 shows that the scroll
// was exactly one row.
TEST(WritingRules, LineEndOnRows24And25ScrollsTheTextWindow) {
    for (const int row : {24, 25}) {
        ConsoleOnSim at;
        at.console.moveCursor(2, 1);
        at.console.writeText("second");
        at.console.moveCursor(25, 1);
        at.console.writeText("bottom");
        at.console.moveCursor(row, 10);
        at.console.setColors(7, 4);
        at.console.endLine();
        EXPECT_EQ(at.cursor(), std::make_pair(24, 1)) << "row " << row;
        EXPECT_EQ(at.rowText(1, 1, 6), "second") << "row " << row;
        EXPECT_EQ(at.rowText(24), std::string(80, ' ')) << "row " << row;
        EXPECT_EQ(at.colourAt(24, 1), 0x47) << "row " << row;
        EXPECT_EQ(at.rowText(25, 1, 6), "bottom") << "row " << row;
    }
}

// Unlike a scroll, a clear reaches row 25 too. Foreground 1 on background 6 gives 0x61 in all 25
// rows, and the cursor returns to the top left.
TEST(WritingRules, ClearBlanksRow25InTheColoursInForce) {
    ConsoleOnSim at;
    at.console.moveCursor(25, 3);
    at.console.writeText("x");
    at.console.setColors(1, 6);
    at.console.clearScreen();
    EXPECT_EQ(at.cursor(), std::make_pair(1, 1));
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(at.rowText(row), std::string(80, ' '));
        EXPECT_EQ(at.colourAt(row, 3), 0x61);
    }
}

// The code acts in the middle of a text: "ab" is written and then wiped with the rest, while "c"
// from the same text lands at row 1, column 1.
TEST(WritingRules, Code12ClearsLikeClearScreen) {
    ConsoleOnSim at;
    at.console.moveCursor(25, 3);
    at.console.writeText("x");
    at.console.moveCursor(10, 10);
    at.console.writeText("ab\x0c" "c");
    EXPECT_EQ(at.rowText(25, 3, 3), " ");
    EXPECT_EQ(at.rowText(10, 10, 11), "  ");
    EXPECT_EQ(at.rowText(1, 1, 1), "c");
}

// The low four bits of the foreground and the low three of the background form the byte, and
// foreground 16 and up sets the top bit. So 31 on 0 is 0x0F + 0x80 = 0x8F, 2 on 12 keeps
// background 4 and gives 0x42, and 0 on 8 comes out as 0x00.
TEST(WritingRules, ColourByteOfEachPair) {
    struct Case {
        int foreground, background;
        std::uint8_t colour;
    };
    const Case cases[] = {{7, 0, 0x07}, {15, 4, 0x4F}, {31, 0, 0x8F}, {2, 12, 0x42}, {16, 15, 0xF0}, {0, 8, 0x00}};
    for (const auto& c : cases) {
        ConsoleOnSim at;
        at.console.setColors(c.foreground, c.background);
        at.console.moveCursor(1, 1);
        at.console.writeText("x");
        EXPECT_EQ(at.colourAt(1, 1), c.colour) << c.foreground << " on " << c.background;
    }
}

// Every refused argument raises 5 "Illegal function call" before anything changes.
TEST(WritingRules, BadArgumentsRaiseIllegalFunctionCallAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(TextConsole&)> call;
    };
    // Several values sit one step past an edge that GoodArgumentsAtTheEdgesAreTaken accepts: row
    // 26, column 81, foreground 32, background 16 and character 256. The text makers are static,
    // so their cases ignore the console they are given.
    const Case cases[] = {
        {"row 26", [](TextConsole& c) { c.moveCursor(26, 1); }},
        {"row 0", [](TextConsole& c) { c.moveCursor(0, 5); }},
        {"column 81", [](TextConsole& c) { c.moveCursor(10, 81); }},
        {"column 0", [](TextConsole& c) { c.moveCursor(10, 0); }},
        {"negative row", [](TextConsole& c) { c.moveCursor(-1, 1); }},
        {"foreground 32", [](TextConsole& c) { c.setColors(32, 0); }},
        {"background 16", [](TextConsole& c) { c.setColors(1, 16); }},
        {"negative foreground", [](TextConsole& c) { c.setColors(-1, 0); }},
        {"char 256", [](TextConsole&) { TextConsole::charText(256); }},
        {"char -1", [](TextConsole&) { TextConsole::charText(-1); }},
        {"blanks -1", [](TextConsole&) { TextConsole::blankText(-1); }},
        {"negative duration", [](TextConsole& c) { c.playTone(500, -0.5f); }},
        {"duration 65535.5", [](TextConsole& c) { c.playTone(500, 65535.5f); }},
        {"frequency 36", [](TextConsole& c) { c.playTone(36, 1); }},
        {"frequency 1", [](TextConsole& c) { c.playTone(1, 1); }},
        {"frequency -5", [](TextConsole& c) { c.playTone(-5, 1); }},
        {"frequency 32768", [](TextConsole& c) { c.playTone(32768, 1); }},
    };
    for (const auto& c : cases) {
        ConsoleOnSim at;
        at.console.setColors(3, 1);
        at.console.moveCursor(7, 9);
        // The error is caught by hand, not with EXPECT_THROW, because its id has to be compared as
        // well as its type.
        try {
            c.call(at.console);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const failures::FatalError& error) {
            EXPECT_EQ(error.id(), failures::message::kIllegalFunctionCall) << c.name;
        }
        // The "z" probes the state left behind: it lands at row 7, column 9 in 0x13 (3 on 1) only
        // if the refused call moved neither cursor nor colours. The empty tone list shows that no
        // refused tone was started.
        at.console.writeText("z");
        EXPECT_EQ(at.rowText(7, 9, 9), "z") << c.name;
        EXPECT_EQ(at.colourAt(7, 9), 0x13) << c.name;
        EXPECT_TRUE(at.sim.speaker_.tones().empty()) << c.name;
    }
}

TEST(WritingRules, GoodArgumentsAtTheEdgesAreTaken) {
    ConsoleOnSim at;
    EXPECT_NO_THROW(at.console.moveCursor(25, 1));
    EXPECT_NO_THROW(at.console.moveCursor(1, 80));
    EXPECT_NO_THROW(at.console.setColors(31, 15));
    // The result must hold one character even for code 0, so it is compared with a counted string;
    // the literal "\0" would convert to an empty one.
    EXPECT_EQ(TextConsole::charText(0), std::string(1, '\0'));
    EXPECT_EQ(TextConsole::charText(255), std::string(1, '\xff'));
    EXPECT_EQ(TextConsole::blankText(0), "");
    EXPECT_EQ(TextConsole::blankText(32767).size(), 32767u);
}

// While the line is shown, row 25 belongs to it: the cursor may not be placed there, and clears
// redraw the line. Switching it off blanks the row and opens it to the cursor again.
TEST(WritingRules, FunctionKeyLineHoldsRow25) {
    ConsoleOnSim at;
    at.console.setColors(0, 7);
    at.console.moveCursor(5, 5);
    at.console.setFunctionKeyLine(true);
    std::string expected(80, ' ');
    // Key n starts at index (n - 1) * 8, so key 9 is at 64. Key 10 needs two digits and is set
    // apart at 72 and 73.
    for (int key = 1; key <= 9; ++key) expected[std::size_t((key - 1) * 8)] = char('0' + key);
    expected[72] = '1';
    expected[73] = '0';
    EXPECT_EQ(at.rowText(25), expected);
    EXPECT_EQ(at.colourAt(25, 1), 0x70);
    EXPECT_EQ(at.cursor(), std::make_pair(5, 5));
    EXPECT_THROW(at.console.moveCursor(25, 1), failures::FatalError);
    at.console.clearScreen();
    EXPECT_EQ(at.rowText(25), expected);  // the clear writes the line instead of blanking row 25
    at.console.moveCursor(5, 5);
    at.console.writeText("\x0c");
    EXPECT_EQ(at.rowText(25), expected);  // and so does code 12, which clears as the clear does
    at.console.setFunctionKeyLine(false);
    EXPECT_EQ(at.rowText(25), std::string(80, ' '));
    EXPECT_NO_THROW(at.console.moveCursor(25, 1));
}

}  // namespace
}  // namespace tallyvox::screen
