/*
 * Checks how readEntry takes one line of input on a simulated platform. The keyboard tests queue
 * their keys first and then call readEntry, which runs until Enter comes or a FatalError is
 * thrown; the stream tests put bytes on the simulated standard input and build their own
 * TextConsole on it. Each run gets a fresh simulator, so no keys, cells or frames carry over.
 */
#include <gtest/gtest.h>

#include "failures/fatal_error.hpp"
#include "support/console_fixture.hpp"

namespace tallyvox::screen {
namespace {

using testing::ConsoleOnSim;

TEST(LineEntry, TypedTextIsEchoedAtTheCursorAndTrimmed) {
    struct Case {
        const char* name;
        std::string keys;
        std::string text;
        std::string echo;  // from (11, 56)
    };
    const Case cases[] = {
        {"plain", "answers.txt\r", "answers.txt", "answers.txt"},
        {"Enter alone", "\r", "", "     "},
        {"blanks only", "   \r", "", "     "},
        {"blanks at both ends", "  08-01-90  \r", "08-01-90", "  08-01-90  "},
        {"backspace deletes to the left", "abx\bc\r", "abc", "abc  "},
        {"backspace on an empty entry", "\b\bq\r", "q", "q "},
        {"code 1 is typed, Ctrl-G only beeps", "a\x01\x07z\r", "a\x01z", "a\x01z "},
    };
    for (const auto& c : cases) {
        ConsoleOnSim at;
        at.console.setColors(15, 4);
        at.console.moveCursor(11, 56);
        at.sim.keyboard_.type(c.keys);
        EXPECT_EQ(at.console.readEntry(), c.text) << c.name;
        // The last column is 55 plus the echo's length, so "abc  " reads columns 56 to 60. Its
        // closing blanks prove that nothing is left behind the text after the x was deleted.
        EXPECT_EQ(at.rowText(11, 56, 55 + int(c.echo.size())), c.echo) << c.name;
        if (!c.text.empty()) {
            // Background 4 fills the high four bits and foreground 15 the low: 4 * 16 + 15 = 0x4F.
            // With Enter alone no character is typed into this cell, so cases without text are
            // passed over.
            EXPECT_EQ(at.colourAt(11, 56), 0x4F) << c.name;
        }
        EXPECT_EQ(at.cursor(), std::make_pair(12, 1)) << c.name;  // Enter made a line end
    }
}

TEST(LineEntry, KeysWithoutACharacterAreNotTyped) {
    ConsoleOnSim at;
    at.console.moveCursor(11, 56);
    at.sim.keyboard_.type("a");
    at.sim.keyboard_.press({224, 72});  // grey Up
    at.sim.keyboard_.press({0, 59});    // F1
    at.sim.keyboard_.press({224, 0});   // the typed character 224
    at.sim.keyboard_.type("b\r");
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    EXPECT_EQ(at.console.readEntry(), "a\xe0" "b");
    EXPECT_EQ(at.rowText(11, 56, 59), "a\xe0" "b ");
}

TEST(LineEntry, TheCursorIsShownOnlyWhileWaiting) {
    ConsoleOnSim at;
    at.console.moveCursor(16, 62);
    at.sim.keyboard_.type("x");
    at.sim.keyboard_.type("\r", 1'000'000);  // typed later: a wait of its own
    at.console.readEntry();
    const auto& frames = at.sim.display_.frames;
    // Ends the test when there are fewer than two frames: size() - 2 is unsigned and would wrap to
    // a huge index.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].cursorShape, platform::CursorShape::Underline);
    EXPECT_EQ(frames[frames.size() - 2].cursorRow, 16);
    EXPECT_EQ(frames.back().cursorShape, platform::CursorShape::Underline);
    EXPECT_EQ(frames.back().cursorColumn, 63);
    at.console.writeText("y");
    at.console.restoreConsole();
    EXPECT_EQ(frames.back().cursorShape, platform::CursorShape::AsFound);
}

TEST(LineEntry, The256thCharacterIsRefusedWithABeep) {
    ConsoleOnSim at;
    at.console.moveCursor(1, 1);
    // One key at a time: each character is a group of its own.
    for (int i = 0; i < 256; ++i) at.sim.keyboard_.type("k", std::int64_t(i) * 1'000'000);
    // The last k comes at 255'000'000, so Enter follows all 256 of them.
    at.sim.keyboard_.type("\r", 256'000'000);
    EXPECT_EQ(at.console.readEntry(), std::string(255, 'k'));
    EXPECT_EQ(at.sim.display_.bellTimesNs.size(), 1u);
}

TEST(LineEntry, CtrlCAndCtrlBreakBreakTheRun) {
    // Code 3 breaks the run, and so does a key with both codes 0, with or without the third field;
    // F1, code 0 with 59, is merely ignored.
    for (const platform::PcKey key : {platform::PcKey{3, 46}, platform::PcKey{0, 0, true}, platform::PcKey{0, 0}}) {
        ConsoleOnSim at;
        at.sim.keyboard_.type("08-0");
        at.sim.keyboard_.press(key);
        try {
            at.console.readEntry();
            ADD_FAILURE() << "no break";
        } catch (const failures::FatalError& error) {
            EXPECT_EQ(error.id(), failures::message::kBreak);
        }
    }
}

TEST(LineEntry, ARedirectedStandardInputIsReadByteByByte) {
    platform::sim::SimPlatform sim;
    // From a stream, 224 is an ordinary byte and takes no second code with it. The first entry
    // ends at the carriage return; 08-0 has none, so the second call meets the end of the input
    // and throws.
    sim.streams_.redirectInput("a\xe0.txt\r08-0");
    TextConsole console(sim, ConsoleRouting{false, true});
    console.clearScreen();
    console.moveCursor(11, 56);
    EXPECT_EQ(console.readEntry(), "a\xe0.txt");  // every byte from 32 to 255 is typed
    EXPECT_EQ(console.cells().cell(11, 56).code, 'a');  // echoed on the screen
    try {
        console.readEntry();
        ADD_FAILURE() << "no end of input";
    } catch (const failures::FatalError& error) {
        EXPECT_EQ(error.id(), failures::message::kInputPastEndOfFile);
    }
}

TEST(LineEntry, ALineFeedRightAfterACarriageReturnOfTheInputGoesWithIt) {
    struct Case {
        const char* input;
        const char* nextKey;  // what the key poll of the pause finds after the entry
    };
    // Just one line feed is swallowed: when two follow the carriage return, the poll still finds
    // the second.
    const Case cases[] = {{"a\r\nb", "b"}, {"a\rb", "b"}, {"a\r\n\nb", "\n"}};
    for (const Case& c : cases) {
        platform::sim::SimPlatform sim;
        sim.streams_.redirectInput(c.input);
        TextConsole console(sim, ConsoleRouting{false, true});
        console.clearScreen();
        EXPECT_EQ(console.readEntry(), "a") << c.input;
        EXPECT_EQ(console.pollKey(), c.nextKey) << c.input;
    }
}

TEST(LineEntry, TheEndOfTheInputLeavesTheCursorAtTheEndOfTheEntry) {
    platform::sim::SimPlatform sim;
    sim.streams_.redirectInput("08-01\x0b");  // Ctrl-K: back to the start of the entry
    TextConsole console(sim, ConsoleRouting{false, true});
    console.clearScreen();
    console.moveCursor(16, 62);
    try {
        console.readEntry();
        ADD_FAILURE() << "no end of input";
    } catch (const failures::FatalError& error) {
        EXPECT_EQ(error.id(), failures::message::kInputPastEndOfFile);
    }
    EXPECT_EQ(console.cells().row(), 16);
    // 62 plus the five characters of 08-01, although Ctrl-K had gone back to 62.
    EXPECT_EQ(console.cells().column(), 67);
}

TEST(LineEntry, NothingIsEchoedWhenBothStreamsAreRedirected) {
    platform::sim::SimPlatform sim;
    sim.streams_.redirectInput("a.txt\r");
    sim.streams_.redirectOutput();
    TextConsole console(sim, ConsoleRouting{false, false});
    console.clearScreen();
    console.moveCursor(11, 56);
    EXPECT_EQ(console.readEntry(), "a.txt");
    EXPECT_EQ(console.cells().cell(11, 56).code, ' ');
    // Even Enter leaves the cursor alone here, where an echoed entry would end on row 12.
    EXPECT_EQ(console.cells().row(), 11);
    EXPECT_TRUE(sim.streams_.output.empty());
}

}  // namespace
}  // namespace tallyvox::screen
