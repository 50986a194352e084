// A write that puts the same characters in the same colours where they stand
// already changes nothing and presents nothing; every other write does both.
#include <gtest/gtest.h>

#include "support/console_fixture.hpp"

namespace tallyvox::screen {
namespace {

using testing::ConsoleOnSim;

// A console whose standard output is redirected: its texts go to the stream.
struct Redirected : ConsoleOnSim {
    Redirected() : ConsoleOnSim({true, false}) { sim.streams_.redirectOutput(); }
};

TEST(UnchangedWrite, OnlyAWriteThatChangesACellIsAChange) {
    struct Case {
        const char* name;
        int row, column;
        std::string first, second;
        int secondForeground;
        bool changes;
    };
    const Case cases[] = {
        {"the same text, the same colours", 5, 3, "Searching", "Searching", 7, false},
        {"one character differs", 5, 3, "Searching", "Searchinh", 7, true},
        {"the colour differs", 5, 3, "Searching", "Searching", 15, true},
        {"the same text filling the row to column 80", 5, 71, "0123456789", "0123456789", 7, false},
        {"a tab acts, even where the cells show its glyph", 5, 3, "\x09", "\x09", 7, true},
        {"the same 40 characters (many bytes at a time)", 5, 3, std::string(40, 'q'), std::string(40, 'q'), 7,
         false},
        {"the 40th of 40 differs", 5, 3, std::string(40, 'q'), std::string(39, 'q') + "r", 7, true},
    };
    for (const Case& c : cases) {
        ConsoleOnSim at;
        at.console.moveCursor(c.row, c.column);
        at.console.writeText(c.first);
        at.console.pollKey();  // presents what was written
        const std::size_t frames = at.sim.display_.frames.size();
        at.console.moveCursor(c.row, c.column);
        at.console.setColors(c.secondForeground, 0);
        at.console.writeText(c.second);
        at.console.pollKey();
        EXPECT_EQ(at.sim.display_.frames.size() - frames, c.changes ? 1u : 0u) << c.name;
        if (c.second != "\x09") {
            EXPECT_EQ(at.rowText(c.row, c.column, c.column + int(c.second.size()) - 1), c.second) << c.name;
        }
    }
}

// A write that changes nothing still moves the cursor past its text, as the
// writing rules say: what follows it lands after it, and a frame shown then
// has the cursor there.
TEST(UnchangedWrite, TheCursorStillMovesPastTheText) {
    ConsoleOnSim at;
    at.console.moveCursor(5, 3);
    at.console.writeText("abc");
    at.console.moveCursor(5, 3);
    at.console.writeText("abc");
    EXPECT_EQ(at.cursor(), std::make_pair(5, 6));
    at.console.writeText("def");
    EXPECT_EQ(at.rowText(5, 3, 8), "abcdef");
    at.console.pollKey();
    ASSERT_FALSE(at.sim.display_.frames.empty());
    EXPECT_EQ(at.sim.display_.frames.back().cursorColumn, 9);
}

// The outputs tell a text written again by comparing it with the last, many
// bytes at a time: a text that differs in any one byte from the last, whatever
// its length, is written, on the screen and to a redirected standard output.
TEST(UnchangedWrite, ATextDifferingInAnyOneByteIsWritten) {
    for (const std::size_t length : {1, 15, 16, 17, 21, 31, 32, 33, 48, 80}) {
        const std::string first(length, 'q');
        for (std::size_t at = 0; at < length; ++at) {
            std::string second = first;
            second[at] = 'r';
            ConsoleOnSim screen;
            Redirected stream;
            for (TextConsole* console : {&screen.console, &stream.console}) {
                for (const std::string& text : {first, second}) {
                    console->moveCursor(5, 1);
                    console->writeText(text);
                    console->endLine();
                }
            }
            EXPECT_EQ(screen.rowText(5, 1, int(length)), second) << length << " bytes, differing at " << at;
            EXPECT_EQ(stream.sim.streams_.output, first + "\r\n" + second + "\r\n")
                << length << " bytes, differing at " << at;
        }
    }
}

}  // namespace
}  // namespace tallyvox::screen
