/*
 * Checks how key presses become text, first through keyText alone and then through pollKey on a
 * console over a simulated machine. Presses are queued on the simulated keyboard, a poll takes the
 * oldest, and an empty string means that no text came of it. The later tests look at the display:
 * an empty poll shows the pending screen, and writes made after it are shown as frames of their
 * own and take simulated time. Each test of the console builds its own, so no queue or frame count
 * carries over.
 */
#include <gtest/gtest.h>

#include "failures/fatal_error.hpp"
#include "screen/key_translation.hpp"
#include "support/console_fixture.hpp"

namespace tallyvox::screen {
namespace {

using platform::PcKey;
using testing::ConsoleOnSim;

TEST(KeyTranslation, KeysGiveTheirCodesOrNothing) {
    struct Case {
        const char* name;
        // Character code, scan code and, where a third value stands, the break flag. Character
        // code 0 or 224 marks an extended key only when the scan code is not 0: {224, 72} is an
        // arrow key, {224, 0} the character 224.
        PcKey key;
        // An extended key gives two characters, a zero and its scan code. No value means no
        // translation, which differs from an empty text.
        std::optional<std::string> text;
    };
    // Texts with a zero are built from character lists, because a literal would end at its first
    // zero.
    const Case cases[] = {
        {"letter", {'a', 30}, "a"},
        {"Enter", {13, 28}, "\r"},
        {"Esc", {27, 1}, "\x1b"},
        {"Backspace", {8, 14}, "\b"},
        {"Ctrl-C", {3, 46}, "\x03"},
        {"Ctrl-A", {1, 30}, "\x01"},
        {"code 255", {255, 0}, "\xff"},
        {"the typed character 224", {224, 0}, "\xe0"},
        {"Up", {0, 72}, std::string{'\0', 72}},
        {"grey Up", {224, 72}, std::string{'\0', 72}},
        {"Down", {0, 80}, std::string{'\0', 80}},
        {"Home", {0, 71}, std::string{'\0', 71}},
        {"Del", {224, 83}, std::string{'\0', 83}},
        {"F1", {0, 59}, std::string{'\0', 59}},
        {"F10", {0, 68}, std::string{'\0', 68}},
        {"F11", {0, 133}, std::string{'\0', char(133)}},
        {"Alt-F12", {0, 140}, std::string{'\0', char(140)}},
        {"Shift-F1", {0, 84}, std::string{'\0', 84}},
        {"Alt-F10", {0, 113}, std::string{'\0', 113}},
        {"Alt-Q", {0, 16}, std::string{'\0', 16}},
        {"Alt-M", {0, 50}, std::string{'\0', 50}},
        {"Alt-1", {0, 120}, std::string{'\0', 120}},
        {"Alt-equals", {0, 131}, std::string{'\0', char(131)}},
        {"Ctrl-Left", {0, 115}, std::string{'\0', 115}},
        {"Ctrl-PgUp", {0, 132}, std::string{'\0', char(132)}},
        {"Shift-Tab", {0, 15}, std::string{'\0', 15}},
        {"Ctrl-PrtSc", {0, 114}, std::string{'\0', 114}},
        {"Ctrl-2", {0, 3}, std::string{'\0', 3}},
        {"Ctrl-Break", {0, 0, true}, std::nullopt},
        {"unknown: Alt-Enter", {0, 28}, std::nullopt},
        {"unknown: Ctrl-Up", {224, 141}, std::nullopt},
        {"unknown: Alt-Backspace", {0, 14}, std::nullopt},
        {"unknown: keypad 5", {0, 76}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(keyText(c.key), c.text) << c.name;
}

TEST(KeyPoll, NeverWaitsAndTakesTheOldestKey) {
    ConsoleOnSim at;
    EXPECT_EQ(at.console.pollKey(), "");
    at.sim.keyboard_.press({0, 72});
    at.sim.keyboard_.press({'x', 45});
    EXPECT_EQ(at.console.pollKey(), std::string({'\0', 72}));
    EXPECT_EQ(at.console.pollKey(), "x");
    EXPECT_EQ(at.console.pollKey(), "");
    EXPECT_EQ(at.sim.keyboard_.waitCount, 0u);
}

// A break is skipped within the same poll, which goes on to the next key, while an unknown key
// uses up its poll.
TEST(KeyPoll, CtrlBreakIsPassedOverAndUnknownKeysAreRemoved) {
    ConsoleOnSim at;
    at.sim.keyboard_.press({0, 0, true});
    at.sim.keyboard_.press({'y', 21});
    EXPECT_EQ(at.console.pollKey(), "y");
    at.sim.keyboard_.press({0, 0, true});
    EXPECT_EQ(at.console.pollKey(), "");
    at.sim.keyboard_.press({0, 0});  // both codes 0: Ctrl-Break as the keyboard buffer holds it
    at.sim.keyboard_.press({'w', 17});
    EXPECT_EQ(at.console.pollKey(), "w");
    at.sim.keyboard_.press({0, 76});
    at.sim.keyboard_.press({'z', 44});
    EXPECT_EQ(at.console.pollKey(), "");  // the unknown key is removed, not reported
    EXPECT_EQ(at.console.pollKey(), "z");
}

TEST(KeyPoll, ARedirectedStandardInputGivesItsBytesThenEndsTheRun) {
    platform::sim::SimPlatform sim;
    sim.streams_.redirectInput(std::string("a\0", 2));
    TextConsole console(sim, ConsoleRouting{false, true});
    EXPECT_EQ(console.pollKey(), "a");
    // Redirected bytes come one at a time, so a zero byte is a text of length 1 and does not start
    // a two-character key.
    EXPECT_EQ(console.pollKey(), std::string(1, '\0'));
    EXPECT_THROW(console.pollKey(), failures::InputEnded);
}

TEST(KeyPoll, FlushEmptiesTheBuffer) {
    ConsoleOnSim at;
    at.sim.keyboard_.type("abc");
    at.console.flushKeys();
    EXPECT_EQ(at.console.pollKey(), "");
}

TEST(KeyPoll, APollingLoopIsShownOneStatePerFrame) {
    ConsoleOnSim at;
    at.console.moveCursor(21, 3);
    const auto framesBefore = at.sim.display_.frames.size();
    const auto startNs = at.sim.time.nowNs();
    for (int cycle = 0; cycle < 5 && at.console.pollKey().empty(); ++cycle) {
        at.console.moveCursor(21, 3);
        // Cycles 0 to 4 write tock, tick, tock, tick, tock, so each write changes the screen.
        at.console.writeText(cycle % 2 ? "tick" : "tock");
    }
    // The first empty poll shows the cleared screen; every write after it is a frame of its own.
    EXPECT_EQ(at.sim.display_.frames.size() - framesBefore, 1u + 5u);
    // A lower bound: six frames have five gaps between them, and four full intervals already show
    // that the loop is paced.
    EXPECT_GE(at.sim.time.nowNs() - startNs, 4 * kFrameIntervalNs);
    EXPECT_EQ(at.sim.display_.lastFrame().cells[20][2].code, 't');
}

TEST(KeyPoll, AnEmptyPollShowsWhatWasWrittenBeforeIt) {
    ConsoleOnSim at;
    at.console.moveCursor(21, 3);
    at.console.writeText("Hit a key");
    EXPECT_EQ(at.console.pollKey(), "");
    ASSERT_FALSE(at.sim.display_.frames.empty()) << "a loop that only polls would never show the text";
    EXPECT_EQ(at.sim.display_.lastFrame().cells[20][2].code, 'H');
    EXPECT_EQ(at.sim.time.nowNs(), 0) << "the poll does not wait";
}

TEST(KeyPoll, ALineEndThatScrollsIsShownInAPollingLoop) {
    ConsoleOnSim at;
    EXPECT_EQ(at.console.pollKey(), "");
    at.console.moveCursor(24, 1);
    at.console.writeText("last");
    at.console.endLine();  // scrolls "last" up to row 23
    EXPECT_EQ(at.console.pollKey(), "");
    const platform::Frame& shown = at.sim.display_.lastFrame();
    EXPECT_EQ(shown.cells[22][0].code, 'l');
    EXPECT_EQ(shown.cells[23][0].code, ' ');
}

TEST(KeyPoll, AScanThatNeverPollsIsNotSlowed) {
    ConsoleOnSim at;
    // The line end goes from row 21 to row 22, so nothing scrolls here.
    for (int i = 0; i < 10'000; ++i) {
        at.console.moveCursor(21, 3);
        at.console.writeText(" .....Searching..... ");
        at.console.endLine();
    }
    EXPECT_EQ(at.sim.time.nowNs(), 0);  // no frame held the program up
}

}  // namespace
}  // namespace tallyvox::screen
