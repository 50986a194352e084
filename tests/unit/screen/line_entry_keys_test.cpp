// The line entry key by key on the simulated platform: each row a start
// position, a key script, and what the entry gives and leaves on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failures/fatal_error.hpp"
#include "support/console_fixture.hpp"
#include "support/key_script.hpp"

namespace tallyvox::screen {
namespace {

using platform::CursorShape;
using testing::ConsoleOnSim;

// The background is the high half of the byte: 4 * 16 + 15 = 79 = 0x4F.
constexpr std::uint8_t kEntryColour = 0x4F;  // 15 on 4, as the form fields use
// Tells a cell the entry did not write from a blank it did write: both hold code 32, but a written
// blank has the entry colour.
constexpr std::uint8_t kUntouched = 0x07;    // the clear's light grey on black

// How the entry ended: with a text, still waiting for a key (the script ran
// out; the screen is as the last wait showed it), or by a break.
enum class Outcome { Accepted, Waiting, Break };

// A run of cells on one row, all in one colour. The check does not wrap at column 80, so an entry
// that goes on to the next row needs one of these for each row.
struct CellText {
    int row;
    int column;
    std::string text;
    std::uint8_t colour = kEntryColour;
};

// One row of the table. The fields are filled by position, so a row that gives beeps must also
// spell out the shape, and one that gives the text before the entry must spell out both.
struct Case {
    const char* name;
    int row;
    int column;
    // Plain characters and control codes are typed as they are, and names in braces stand for the
    // other keys. Keys that follow each other are typed ahead and may be placed as one group;
    // {pause} parts them, so that the keys after it start a new group. That matters near the
    // limit, where a group is accepted or refused as a whole.
    std::string script;
    Outcome outcome;
    // Compared only for an accepted entry, and after the entry has been interpreted: outer blanks
    // are gone unless quoted, and quotes are removed. After a refused line it is the text of the
    // second try.
    std::string text;  // when accepted
    // Only the cells listed are checked. Positions follow from the start column: from column 56 a
    // row has room for 80 - 56 + 1 = 25 characters, so the 26th lands on (12, 1). From (1, 1), 255
    // characters fill three rows of 80 and 15 cells more, which puts the last one on (4, 15).
    std::vector<CellText> cells;
    // Row and column after the entry ended or stopped waiting. Enter goes to the row below the
    // cursor, not below the end of the text, so Enter after Home on a wrapped entry can end on a
    // row that still holds its text. A break first moves to the end of the text and adds no line
    // end.
    std::pair<int, int> cursor;
    // Compared only while the entry is waiting; for the other outcomes the value is just a place
    // holder in front of the beeps.
    CursorShape shape = CursorShape::Underline;  // at the last wait
    // Compared for every row, so a row that leaves it out also demands silence. At the limit, 250
    // characters and a group of 16 would make 266, which is refused with one beep, while 250 and 2
    // make 252 and fit. A tab at index 250 needs 6 blanks to reach 256, one past the limit, and is
    // refused too.
    std::size_t beeps = 0;
    // Moves the start of the entry: two characters written at (11, 79) fill the row, so the entry
    // itself begins on (12, 1).
    std::string before = {};  // written at the start position before the entry
};

std::string times(int count, char character) { return std::string(std::size_t(count), character); }

// Each label starts 8 columns after the one before, from 1 in column 1 to 10 in column 73. The
// labels take 9 * 8 + 2 = 74 columns, and 6 blanks fill the row, so that the check covers all of
// row 25.
std::string functionKeyRow() {
    std::string row = "1       2       3       4       5       6       7       8       9       10";
    return row + times(80 - int(row.size()), ' ');
}

// Must stay above the table: the table cuts pieces from it while it is being initialised, and
// objects of one source file are initialised in the order they are defined.
const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";

// On the last row of the text window, positions are those after the scroll. From (24, 70), 11 of
// 15 characters fit; the window then moves up a row, so these 11 stand on row 23, the other 4 on
// row 24, and the start cell that Esc returns to is (23, 70). A refused line costs more rows: from
// row 11, Enter goes to row 12, the message stands on row 13, the second try on row 14, and its
// Enter ends on row 15.
const Case kCases[] = {
    // Where the characters land.
    {"the 25th character from (11, 56) fills (11, 80) and the cursor shows at (12, 1)", 11, 56,
     kAlphabet.substr(0, 25), Outcome::Waiting, "", {{11, 56, kAlphabet.substr(0, 25)}, {12, 1, " "}}, {12, 1}},
    {"the entry goes on at (12, 1)", 11, 56, kAlphabet, Outcome::Waiting, "",
     {{11, 56, kAlphabet.substr(0, 25)}, {12, 1, "z"}}, {12, 2}},
    {"an entry that would start past the end of a row starts on the next one", 11, 79, "ab", Outcome::Waiting, "",
     {{11, 79, "xy"}, {12, 1, "ab"}}, {12, 3}, CursorShape::Underline, 0, "xy"},
    {"the typed control codes, 127 and 224 show as their glyphs", 11, 56,
     "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f\xe0\r", Outcome::Accepted,
     "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f\xe0", {{11, 56, "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f\xe0"}},
     {12, 1}},

    // The 255-character limit.
    {"the 256th character typed alone is refused with one beep", 1, 1, times(255, 'k') + "{pause}k{pause}\r",
     Outcome::Accepted, times(255, 'k'), {{4, 15, "k"}, {4, 16, " ", kUntouched}}, {5, 1}, CursorShape::Underline, 1},
    {"a group of 16 that would pass 255 is refused whole, a later one that fits is placed", 1, 1,
     times(250, 'k') + "{pause}" + times(16, 'x') + "{pause}zz\r", Outcome::Accepted, times(250, 'k') + "zz",
     {{4, 10, "kzz"}, {4, 13, " ", kUntouched}}, {5, 1}, CursorShape::Underline, 1},
    {"the 17th key typed ahead starts a group of its own", 1, 1,
     times(250, 'k') + "{pause}" + times(16, 'x') + "y\r", Outcome::Accepted, times(250, 'k') + "y", {}, {5, 1},
     CursorShape::Underline, 1},
    {"typing over a full entry is not refused", 1, 1, times(255, 'k') + "{Home}abc\r", Outcome::Accepted,
     "abc" + times(252, 'k'), {{1, 1, "abck"}}, {2, 1}},
    {"inserting into a full entry is refused", 1, 1, times(255, 'k') + "{Home}{Ins}a\r", Outcome::Accepted,
     times(255, 'k'), {}, {2, 1}, CursorShape::Underline, 1},
    {"a tab that would pass 255 is refused", 1, 1, times(250, 'k') + "\t\r", Outcome::Accepted, times(250, 'k'),
     {{4, 10, "k"}, {4, 11, " ", kUntouched}}, {5, 1}, CursorShape::Underline, 1},

    // Overwrite, insert, deleting.
    {"typing over a longer entry replaces, Del closes the gap and blanks the freed cell", 11, 56,
     "abcdef{Home}XY{Del}", Outcome::Waiting, "", {{11, 56, "XYdef "}, {11, 62, " ", kUntouched}}, {11, 58}},
    {"insert mode pushes the rest on past column 80", 11, 76, "abcdef{Home}{Ins}XY", Outcome::Waiting, "",
     {{11, 76, "XYabc"}, {12, 1, "def"}}, {11, 78}, CursorShape::HalfBlock},
    {"Backspace deletes left of the cursor and closes the gap", 11, 56, "abcd{Left}{Left}\b", Outcome::Waiting, "",
     {{11, 56, "acd "}}, {11, 57}},
    {"Backspace at index 0 deletes the character under the cursor", 11, 56, "abc{Home}\b\r", Outcome::Accepted, "bc",
     {{11, 56, "bc "}}, {12, 1}},
    {"Backspace on an empty entry does nothing", 11, 56, "\b\b", Outcome::Waiting, "", {{11, 56, " ", kUntouched}},
     {11, 56}},
    {"Backspace from column 1 goes back over the row end", 11, 56, kAlphabet.substr(0, 26) + "\b\b", Outcome::Waiting,
     "", {{11, 56, kAlphabet.substr(0, 24) + " "}, {12, 1, " "}}, {11, 80}},
    {"Del at the end does nothing", 11, 56, "ab{Del}{PadDel}", Outcome::Waiting, "", {{11, 56, "ab"}}, {11, 58}},
    {"Ctrl-End deletes from the cursor to the end", 11, 56, "abcdef{Left}{Left}{Left}{CtrlEnd}", Outcome::Waiting, "",
     {{11, 56, "abc   "}}, {11, 59}},
    {"Ctrl-E is Ctrl-End", 11, 56, "abcdef{Home}\x05", Outcome::Waiting, "", {{11, 56, "      "}}, {11, 56}},
    {"Esc after a wrapped entry blanks its cells and goes back to the start cell", 11, 56,
     kAlphabet.substr(0, 25) + "abcde{Esc}", Outcome::Waiting, "", {{11, 56, times(25, ' ')}, {12, 1, "     "}},
     {11, 56}},
    {"after Esc the entry starts empty", 11, 56, kAlphabet.substr(0, 25) + "abcde{Esc}ok\r", Outcome::Accepted, "ok",
     {{11, 56, "ok" + times(23, ' ')}, {12, 1, "     "}}, {12, 1}},
    {"Ctrl-U is Esc", 11, 56, "abc\x15", Outcome::Waiting, "", {{11, 56, "   "}}, {11, 56}},

    // Tab.
    {"Tab places blanks up to the next multiple of 8", 11, 56, "ab\tc\t\r", Outcome::Accepted, "ab      c",
     {{11, 56, "ab      c       "}}, {12, 1}},
    {"Tab in insert mode pushes the text on", 11, 56, "abc{Home}{Ins}\t", Outcome::Waiting, "",
     {{11, 56, "        abc"}}, {11, 64}, CursorShape::HalfBlock},
    {"Tab in overwrite mode replaces", 11, 56, "abcdefghij{Home}x\t", Outcome::Waiting, "", {{11, 56, "x       ij"}},
     {11, 64}},

    // Insert mode and the cursor shape.
    {"Ins shows the lower half block", 11, 56, "ab{Ins}", Outcome::Waiting, "", {{11, 56, "ab"}}, {11, 58},
     CursorShape::HalfBlock},
    {"Ctrl-R is Ins", 11, 56, "ab\x12", Outcome::Waiting, "", {{11, 56, "ab"}}, {11, 58}, CursorShape::HalfBlock},
    {"Ins twice is overwrite again", 11, 56, "{Ins}{Ins}x", Outcome::Waiting, "", {{11, 56, "x"}}, {11, 57}},

    // Cursor moves.
    {"Right at the end in insert mode adds a blank and switches insert off", 11, 56, "ab{Ins}{Right}", Outcome::Waiting,
     "", {{11, 56, "ab "}}, {11, 59}},
    {"the blank that Right adds is part of the text", 11, 56, "ab{Right}c\r", Outcome::Accepted, "ab c",
     {{11, 56, "ab c"}}, {12, 1}},
    {"Right writes the character again and moves on", 11, 56, "abc{Home}{Right}{Ins}X\r", Outcome::Accepted, "aXbc",
     {{11, 56, "aXbc"}}, {12, 1}},
    {"Right over column 80 shows the cursor on the next row", 11, 79, "abc{Home}{Right}{Right}", Outcome::Waiting, "",
     {{11, 79, "ab"}, {12, 1, "c"}}, {12, 1}},
    {"Left over column 1 goes back to the row above", 11, 79, "abc{Left}{Left}", Outcome::Waiting, "",
     {{11, 79, "ab"}, {12, 1, "c"}}, {11, 80}},
    {"Ctrl-] is Left and Ctrl-backslash is Right", 11, 56, "abc\x1d\x1d\x1c\x12X\r", Outcome::Accepted, "abXc",
     {{11, 56, "abXc"}}, {12, 1}},
    {"Left at 0 stays", 11, 56, "a{Left}{Left}X", Outcome::Waiting, "", {{11, 56, "X"}}, {11, 57}},
    {"Home and End", 11, 56, "abc{Home}X{End}Y{PadHome}Z\r", Outcome::Accepted, "ZbcY", {{11, 56, "ZbcY"}}, {12, 1}},
    {"Ctrl-K is Home and Ctrl-N is End", 11, 56, "abc\x0bX\x0eY\r", Outcome::Accepted, "XbcY", {{11, 56, "XbcY"}},
     {12, 1}},

    // Word moves over the characters 0-9, A-Z and a-z.
    {"Ctrl-Left goes back over the non-word characters to the start of the word before", 11, 56,
     "ab.cd  ef{CtrlLeft}{CtrlLeft}{Ins}|\r", Outcome::Accepted, "ab.|cd  ef", {}, {12, 1}},
    {"Ctrl-Left inside a word goes to its start", 11, 56, "ab.cdef{Left}{Left}{CtrlLeft}{Ins}|\r", Outcome::Accepted,
     "ab.|cdef", {}, {12, 1}},
    {"Ctrl-Right goes to the start of the next word", 11, 56, "ab.cd  ef{Home}{CtrlRight}{CtrlRight}{Ins}|\r",
     Outcome::Accepted, "ab.cd  |ef", {}, {12, 1}},
    {"Ctrl-F from the last word goes to the end", 11, 56, "ab.cd  ef{Home}\x06\x06\x06|\r", Outcome::Accepted,
     "ab.cd  ef|", {}, {12, 1}},
    {"Ctrl-B twice from the end reaches the first word", 11, 56, "ab cd\x02\x02|\r", Outcome::Accepted, "|b cd", {},
     {12, 1}},
    {"a letter outside A-Z and a-z ends a word", 11, 56, "ab\x82" "cd9{CtrlLeft}{Ins}|\r", Outcome::Accepted,
     "ab\x82|cd9", {}, {12, 1}},

    // Keys that do nothing, beep or are ignored.
    {"F1 to F12 change nothing and do not beep", 11, 56, "ab{F1}{F10}{F11}{F12}", Outcome::Waiting, "",
     {{11, 56, "ab"}}, {11, 58}},
    {"Up beeps and changes nothing", 11, 56, "ab{Up}", Outcome::Waiting, "", {{11, 56, "ab"}}, {11, 58},
     CursorShape::Underline, 1},
    {"every beeping key beeps once", 11, 56,
     "{Down}{PgUp}{PgDn}{CtrlHome}{CtrlPgUp}{CtrlPgDn}{CtrlPrtSc}{Ctrl2}{ShiftTab}{AltX}{Alt1}{AltMinus}"
     "{ShiftF1}{CtrlF5}{AltF12}\x07\x0c\x1e\x1f",
     Outcome::Waiting, "", {{11, 56, " ", kUntouched}}, {11, 56}, CursorShape::Underline, 19},
    {"keys the console does not know are ignored without a beep", 11, 56, "a{CtrlUp}{AltUp}{CtrlDel}b",
     Outcome::Waiting, "", {{11, 56, "ab"}}, {11, 58}},
    {"Ctrl-J does nothing", 11, 56, "ab\x0a", Outcome::Waiting, "", {{11, 56, "ab"}}, {11, 58}},

    // The break.
    {"Ctrl-C in the middle of the text leaves the cursor at its end", 11, 56, "abcdef{Home}{Right}\x03", Outcome::Break,
     "", {{11, 56, "abcdef"}}, {11, 62}},
    {"Ctrl-Break does the same", 11, 56, "abcdef{Home}{Break}", Outcome::Break, "", {{11, 56, "abcdef"}}, {11, 62}},
    {"a typed-ahead group is placed before the break", 11, 56, "abc\x03", Outcome::Break, "", {{11, 56, "abc"}},
     {11, 59}},
    {"a break after an entry that fills (11, 80) leaves the cursor on (12, 1)", 11, 56,
     kAlphabet.substr(0, 25) + "{Home}\x03", Outcome::Break, "", {{11, 56, kAlphabet.substr(0, 25)}}, {12, 1}},

    // Enter and the text it gives.
    {"Enter alone gives the empty text and only the line end", 11, 56, "\r", Outcome::Accepted, "",
     {{11, 56, " ", kUntouched}}, {12, 1}},
    {"blanks only give the empty text", 11, 56, "   \r", Outcome::Accepted, "", {{11, 56, "   "}}, {12, 1}},
    {"blanks at both ends are removed", 11, 56, "  ab c  \r", Outcome::Accepted, "ab c", {}, {12, 1}},
    {"Enter in the middle of a wrapped entry makes the line end from the cursor", 11, 56,
     kAlphabet.substr(0, 25) + "abc{Home}\r", Outcome::Accepted, kAlphabet.substr(0, 25) + "abc", {{12, 1, "abc"}},
     {12, 1}},
    {"a comma at row 11 shows Redo from start at (13, 1) and takes the entry again at (14, 1)", 11, 56, "a,b\rok\r",
     Outcome::Accepted, "ok", {{11, 56, "a,b"}, {13, 1, "Redo from start"}, {14, 1, "ok"}}, {15, 1}},
    {"the entry taken again starts in overwrite mode", 11, 56, "a,b{Ins}\rok", Outcome::Waiting, "",
     {{14, 1, "ok"}}, {14, 3}},
    {"a quoted text keeps its commas and blanks", 11, 56, "\"a, b \"\r", Outcome::Accepted, "a, b ", {}, {12, 1}},
    {"an unclosed quote runs to the end, trailing blanks kept", 11, 56, "  \"a, b  \r", Outcome::Accepted, "a, b  ",
     {}, {12, 1}},
    {"blanks may follow the closing quote", 11, 56, "\"x\"   \r", Outcome::Accepted, "x", {}, {12, 1}},
    {"a character after the closing quote is refused", 11, 56, "\"ab\"c\rok\r", Outcome::Accepted, "ok",
     {{13, 1, "Redo from start"}}, {15, 1}},
    {"a comma after the closing quote is refused", 11, 56, "\"a\",b\rok\r", Outcome::Accepted, "ok",
     {{13, 1, "Redo from start"}}, {15, 1}},

    // The bottom of the text window.
    {"an entry that runs past (24, 80) scrolls the text window", 24, 70, kAlphabet.substr(0, 15), Outcome::Waiting, "",
     {{23, 70, kAlphabet.substr(0, 11)}, {24, 1, kAlphabet.substr(11, 4) + times(76, ' ')}}, {24, 5}},
    {"filling (24, 80) scrolls to show the cursor on the new row", 24, 75, "abcdef", Outcome::Waiting, "",
     {{23, 75, "abcdef"}, {24, 1, times(80, ' ')}}, {24, 1}},
    {"Esc after scrolling goes back to the start cell, now a row higher", 24, 70, kAlphabet.substr(0, 15) + "{Esc}",
     Outcome::Waiting, "", {{23, 70, times(11, ' ')}, {24, 1, "    "}}, {23, 70}},
    {"Backspace after scrolling", 24, 75, "abcdef\b", Outcome::Waiting, "", {{23, 75, "abcde "}}, {23, 80}},
    {"Enter on row 24 scrolls", 24, 70, "ab\r", Outcome::Accepted, "ab", {{23, 70, "ab"}}, {24, 1}},

    // The function-key line.
    {"Ctrl-T shows the function-key line and leaves the entry as it was", 11, 56, "ab\x14", Outcome::Waiting, "",
     {{11, 56, "ab"}, {25, 1, functionKeyRow()}}, {11, 58}},
    {"Ctrl-T again blanks row 25", 11, 56, "a\x14\x14" "b", Outcome::Waiting, "", {{11, 56, "ab"}, {25, 1, times(80, ' ')}},
     {11, 58}},
};

// Turns a shape into words, so that a failed comparison prints a name and not a bare value.
std::string describe(CursorShape shape) {
    // There is no default case, so compilers that check switches over enumerations can point out a
    // shape added later.
    switch (shape) {
        case CursorShape::Hidden: return "hidden";
        case CursorShape::Underline: return "underline";
        case CursorShape::HalfBlock: return "half block";
        case CursorShape::AsFound: return "as found";
    }
    return "?";
}

// Runs each row through a whole entry: place the cursor, queue the script, read, then compare how
// it ended, the cells, the cursor and the beeps.
TEST(LineEntryKeys, EachRowOfTheTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new machine for each row, since the beeps are counted from its start and keys left in
        // the queue would reach the next entry.
        ConsoleOnSim at;
        at.console.setColors(15, 4);
        at.console.moveCursor(c.row, c.column);
        // Written after the move, so that the entry starts wherever this text leaves the cursor.
        at.console.writeText(c.before);
        // The whole script is queued before the entry starts; nothing can be pressed while the
        // read below is running.
        testing::pressKeyScript(at.sim.keyboard_, c.script);

        // Stands when the read returns; the two handlers replace it.
        Outcome outcome = Outcome::Accepted;
        std::string text;
        try {
            text = at.console.readEntry();
        } catch (const platform::sim::SimStuck&) {
            // The simulated machine throws when the entry waits and no key is left to come. The
            // text stays empty, and the screen can still be examined as it was at that wait.
            outcome = Outcome::Waiting;
        } catch (const failures::FatalError& error) {
            // The break is told from other fatal errors by its id alone, as they share a type.
            EXPECT_EQ(error.id(), failures::message::kBreak);
            outcome = Outcome::Break;
        }
        // A wrong outcome ends the whole test here, so the rows after it are not run. The
        // comparisons below only record a failure and go on.
        ASSERT_EQ(int(outcome), int(c.outcome));
        if (outcome == Outcome::Accepted) {
            EXPECT_EQ(text, c.text);
        }
        for (const CellText& cells : c.cells) {
            // The last column is included: a text of 25 characters from column 56 ends at 56 + 25
            // - 1 = 80.
            const int last = cells.column + int(cells.text.size()) - 1;
            EXPECT_EQ(at.rowText(cells.row, cells.column, last), cells.text) << "row " << cells.row;
            // The colour is checked cell by cell, because equal characters do not show who wrote
            // them: a blank left by the clear and one left by Del look the same in the text.
            for (int column = cells.column; column <= last; ++column)
                EXPECT_EQ(at.colourAt(cells.row, column), cells.colour) << "(" << cells.row << ", " << column << ")";
        }
        // This is the console's own cursor, known after any outcome; the one the display shows is
        // compared further down.
        EXPECT_EQ(at.cursor(), c.cursor);
        EXPECT_EQ(at.sim.display_.bellTimesNs.size(), c.beeps);
        // Only a waiting entry has the frame of its last wait as the state to compare. After Enter
        // or a break the console has moved on from it.
        if (outcome == Outcome::Waiting) {
            const platform::Frame& shown = at.sim.display_.lastFrame();
            EXPECT_EQ(describe(shown.cursorShape), describe(c.shape));
            EXPECT_EQ(std::make_pair(shown.cursorRow, shown.cursorColumn), c.cursor) << "where the cursor shows";
        }
    }
}

// The keys marked to switch insert mode off do so before they act; the others keep it.
TEST(LineEntryKeys, WhichKeysSwitchInsertModeOff) {
    struct Key {
        const char* script;
        bool switchesOff;
    };
    // Control codes stand next to the named key they act as, for example 0x1D after Left, so both
    // ways of giving a key must agree. Ctrl-J is marked as well, although it changes nothing in
    // the text.
    const Key keys[] = {
        {"{Left}", true},      {"\x1d", true},     {"{Right}", true},     {"\x1c", true},     {"{Home}", true},
        {"\x0b", true},        {"{End}", true},    {"\x0e", true},        {"{CtrlLeft}", true}, {"\x02", true},
        {"{CtrlRight}", true}, {"\x06", true},     {"{CtrlEnd}", true},   {"\x05", true},     {"{Esc}", true},
        {"\x15", true},        {"\x0a", true},     {"\b", false},         {"{Del}", false},   {"\t", false},
        {"{F1}", false},       {"{Up}", false},    {"\x14", false},       {"\x07", false},    {"{CtrlUp}", false},
        {"x", false},
    };
    for (const Key& key : keys) {
        // Many of the scripts are single control codes that would not print readably, so a failure
        // is labelled with the scan code and the character code of the key.
        SCOPED_TRACE(testing::parseKeyScript(key.script).front().key.scanCode);
        SCOPED_TRACE(int(testing::parseKeyScript(key.script).front().key.charCode));
        ConsoleOnSim at;
        at.console.moveCursor(5, 10);
        // Ins comes after the two Left keys because Left would switch insert mode off again. The
        // cursor then stands on the c, in column 10 + 4 - 2 = 12, with text on both sides, so no
        // key under test meets an end of the entry. The pause makes sure that insert mode is on
        // before that key arrives.
        testing::pressKeyScript(at.sim.keyboard_, std::string("abcd{Left}{Left}{Ins}{pause}") + key.script);
        // None of the keys in the table ends an entry, so each run stops at a wait with the queue
        // empty.
        EXPECT_THROW(at.console.readEntry(), platform::sim::SimStuck);
        // The mode is read from the cursor: the half block means insert, the underline overwrite.
        EXPECT_EQ(describe(at.sim.display_.lastFrame().cursorShape),
                  describe(key.switchesOff ? CursorShape::Underline : CursorShape::HalfBlock));
    }
}

// Every change is echoed in one pass: keys typed ahead are placed as groups of
// up to 16, so the entry waits for a key once for each group, not for each key.
TEST(LineEntryKeys, KeysTypedAheadArePlacedInGroupsOf16) {
    ConsoleOnSim at;
    at.console.moveCursor(1, 1);
    // The pauses keep b and c out of the group before them: the third group holds a single a and
    // would have room for both.
    testing::pressKeyScript(at.sim.keyboard_, times(33, 'a') + "{pause}b{pause}c{Home}d\r");
    // After Home the d replaces the first of the 33 letters, as the entry is in overwrite mode.
    // That leaves 32 of them and a text of 35 characters, with nothing lost between the groups.
    EXPECT_EQ(at.console.readEntry(), "d" + times(32, 'a') + "bc");
    // The 33 typed at once make groups of 16, 16 and 1; then b; then c, which
    // Home ends; then d, which Enter ends: six waits for 38 keys.
    EXPECT_EQ(at.sim.keyboard_.waitCount, 6u);
}

}  // namespace
}  // namespace tallyvox::screen
