// The line entry's keys as real terminals send them: xterm's and the Linux
// console's escape sequences typed into the real program in a pseudo-terminal,
// the screen read back and held against the same keys on the simulated platform.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <optional>
#include <string>

#include "pty_session.hpp"
#include "screen_match.hpp"

namespace tallyvox::testing {
namespace {

const std::string kFixtures = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal";

PtyOptions inFixtures(const std::string& term) {
    PtyOptions options;
    options.directory = kFixtures;
    options.term = term;
    return options;
}

bool waitsAt(const PtySession& terminal, int row, int column) {
    return terminal.cursorVisible() && terminal.cursorRow() == row && terminal.cursorColumn() == column;
}

struct TerminalCase {
    const char* name;
    const char* term;
    std::string bytes;      // what the terminal sends; a lone Esc goes in a write of its own
    std::string keyScript;  // the same keys for the simulated keyboard
    int cursorRow;          // where the entry then waits
    int cursorColumn;
    int shape;              // VTERM_PROP_CURSORSHAPE_*, or 0 where libvterm cannot tell (the Linux console's own codes)
};

const TerminalCase kCases[] = {
    {"xterm: Home, Ins and typing in insert mode", "xterm-256color", "ERS.TXT\x1b[H\x1b[2~" "CALL",
     "ERS.TXT{Home}{Ins}CALL", 11, 60, VTERM_PROP_CURSORSHAPE_BLOCK},
    {"xterm: End switches insert mode off", "xterm-256color", "ERS.TXT\x1b[H\x1b[2~" "CALL\x1b[F",
     "ERS.TXT{Home}{Ins}CALL{End}", 11, 67, VTERM_PROP_CURSORSHAPE_UNDERLINE},
    {"xterm: Ctrl-Left, Del, Ctrl-Right, Ctrl-End, Left", "xterm-256color",
     "CALLERS.TXT JUNK MORE\x1b[1;5D\x1b[1;5D\x1b[3~\x1b[1;5C\x1b[1;5F\x1b[D",
     "CALLERS.TXT JUNK MORE{CtrlLeft}{CtrlLeft}{Del}{CtrlRight}{CtrlEnd}{Left}", 11, 71,
     VTERM_PROP_CURSORSHAPE_UNDERLINE},
    {"xterm: F1 and Up change nothing, Ctrl-T shows the function-key line", "xterm-256color",
     "CAL\x1bOP\x1b[A\x14", "CAL{F1}{Up}\x14", 11, 59, VTERM_PROP_CURSORSHAPE_UNDERLINE},
    {"xterm: a long entry runs on past column 80 and Esc erases it", "xterm-256color",
     std::string(30, 'x') + "|\x1b|CALL", std::string(30, 'x') + "{Esc}CALL", 11, 60,
     VTERM_PROP_CURSORSHAPE_UNDERLINE},
    {"Linux console: Home, Ins, End, Del as its tilde keys", "linux",
     "CALLERS.TXTT\x1b[1~\x1b[2~" "AB\x1b[4~\x1b[D\x1b[3~",
     "CALLERS.TXTT{Home}{Ins}AB{End}{Left}{Del}", 11, 69, 0},
    {"Linux console: F1 as CSI [ A, Ctrl-B and Ctrl-F for the word moves", "linux",
     "CALLERS TXT\x1b[[A\x02\x02\x12X\x06", "CALLERS TXT{F1}\x02\x02\x12X\x06", 11, 65, 0},
};

TEST(LineEntryTerminal, KeysOfRealTerminalsEditTheEntryAsOnThePc) {
    for (const TerminalCase& c : kCases) {
        SCOPED_TRACE(c.name);
        PtySession terminal(inFixtures(c.term));
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
        // Bytes sent together arrive together; '|' parts them by more than the wait for a lone Esc.
        std::size_t from = 0;
        for (std::size_t bar; (bar = c.bytes.find('|', from)) != std::string::npos; from = bar + 1) {
            terminal.send(std::string_view(c.bytes).substr(from, bar - from));
            terminal.settle(std::chrono::milliseconds(120));
        }
        terminal.send(std::string_view(c.bytes).substr(from));
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, c.cursorRow, c.cursorColumn); }))
            << "the cursor is at (" << terminal.cursorRow() << ", " << terminal.cursorColumn() << ")";
        terminal.settle();
        EXPECT_EQ(differencesFromFrame(terminal, simulatedFrameOfKeyScript(kFixtures, c.keyScript)), "");
        if (c.shape != 0) {
            EXPECT_EQ(terminal.cursorShape(), c.shape);
        }
    }
}

TEST(LineEntryTerminal, TheLinuxConsoleGetsItsOwnCursorShapes) {
    PtySession terminal(inFixtures("linux"));
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    terminal.send("AB\x1b[2~");  // Ins
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.received().find("\x1b[?4c") != std::string::npos; }))
        << "the lower half block in insert mode";
    terminal.send("\x1b[1~");  // Home
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    terminal.settle();
    EXPECT_GT(terminal.received().rfind("\x1b[?2c"), terminal.received().rfind("\x1b[?4c")) << "underline again";
    EXPECT_EQ(terminal.received().find("\x1b[3 q"), std::string::npos) << "no DECSCUSR: it sets the console's LEDs";
}

TEST(LineEntryTerminal, TheWarningBeepRingsTheTerminalsBell) {
    PtySession terminal(inFixtures("xterm-256color"));
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    terminal.send("A\x1bOP");  // F1: silent
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 57); }));
    terminal.settle();
    EXPECT_EQ(std::count(terminal.received().begin(), terminal.received().end(), '\a'), 0);
    terminal.send("\x1b[A\x1b[6~");  // Up and PgDn beep
    EXPECT_TRUE(terminal.waitUntil(
        [&] { return std::count(terminal.received().begin(), terminal.received().end(), '\a') == 2; }));
}

TEST(LineEntryTerminal, CtrlCLeavesTheCursorAfterTheTextAndEndsTheRun) {
    PtySession terminal(inFixtures("xterm-256color"));
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    terminal.send("CALLERS\x1b[H\x03");
    const auto status = terminal.waitUntil([&] { return terminal.rowText(11).find("*Break*") != std::string::npos ||
                                                        terminal.rowText(12).find("*Break*") != std::string::npos; });
    EXPECT_TRUE(status) << "no break report";
    // A key for a closing key wait, if there is one, sent again until the run ends
    // (a wait that empties the keyboard buffer first may drop the first one).
    std::optional<int> exit;
    for (int tries = 0; tries < 25 && !exit; ++tries) {
        exit = terminal.waitExit(std::chrono::milliseconds(200));
        if (!exit) terminal.send("x");
    }
    ASSERT_TRUE(exit);
    EXPECT_TRUE(WIFEXITED(*exit) && WEXITSTATUS(*exit) == 130) << "the exit code of a break";
    std::u32string typed;
    for (int column = 56; column <= 62; ++column) typed += terminal.glyph(11, column);
    EXPECT_TRUE(typed == U"CALLERS");
}

}  // namespace
}  // namespace tallyvox::testing
