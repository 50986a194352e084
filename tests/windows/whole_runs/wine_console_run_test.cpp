// tallyvox.exe run whole under Wine in a pseudo-terminal, as a Windows user
// runs it in a console: the screen read back with libvterm and held against
// the same keys on the simulated platform, the keys typed as a terminal sends
// them (Wine turns them into console key records), and the terminal as found
// once the run is over.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <optional>
#include <string>

#include "pty_session.hpp"
#include "screen_match.hpp"
#include "support/child_process.hpp"
#include "wine_run.hpp"

namespace tallyvox::testing {
namespace {

const std::string kFixtures = std::string(TALLYVOX_SOURCE_DIR) + "/tests/fixtures/terminal";
const std::string kExamples = std::string(TALLYVOX_SOURCE_DIR) + "/examples";

bool waitsAt(const PtySession& terminal, int row, int column) {
    return terminal.cursorVisible() && terminal.cursorRow() == row && terminal.cursorColumn() == column;
}

// Wine puts the terminal in raw mode on its own time, after the first picture
// may be shown: keys typed before would be echoed and their Enter made a line feed.
bool waitsForTheFileName(PtySession& terminal) {
    return terminal.waitUntil(
        [&] {
            return waitsAt(terminal, 11, 56) && !modesDifference(terminal.modesBefore(), terminal.modesNow()).empty();
        },
        kWineStartTimeout);
}

// Wine's console writes its last bytes from a process of its own, which may
// still be writing when the program has ended: what it sends is read until the
// terminal stands as found, within a generous bound, and then checked.
void expectTerminalAsFound(PtySession& terminal) {
    terminal.waitUntil(
        [&] {
            return modesDifference(terminal.modesBefore(), terminal.modesNow()).empty() && terminal.cursorVisible() &&
                   terminal.penIsDefault();
        },
        std::chrono::milliseconds(10000));
    EXPECT_EQ(modesDifference(terminal.modesBefore(), terminal.modesNow()), "");
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.penIsDefault());
}

bool showsSomewhere(const PtySession& terminal, const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (terminal.rowText(row).find(text) != std::string::npos) return true;
    return false;
}

// Sends a key until the run ends: a closing wait may empty the buffer first.
std::optional<int> endWithKeys(PtySession& terminal, std::string_view key) {
    std::optional<int> status;
    for (int tries = 0; tries < 100 && !status; ++tries) {
        terminal.send(key);
        status = terminal.waitExit(std::chrono::milliseconds(300));
    }
    return status;
}

TEST(WineConsoleRun, TheFormAndAViewRunOfTheExampleWithItsPauses) {
    PtySession terminal(underWine(kExamples));
    ASSERT_TRUE(waitsForTheFileName(terminal)) << terminal.rowText(11);
    terminal.settle();
    EXPECT_EQ(differencesFromWindowsFrame(terminal, simulatedFrame(kExamples, "")), "");

    const std::string form = "ANSWERS.TXT\r01-01-90\rV\r";
    terminal.send(form);
    // Each pause is held against the simulated run's, then answered with a space.
    std::string keys = form;
    std::optional<int> status;
    int pauses = 0;
    for (; pauses < 6; ++pauses) {
        const platform::Frame expected = simulatedFrame(kExamples, keys);
        const bool shown = terminal.waitUntil(
            [&] { return differencesFromWindowsFrame(terminal, expected).empty(); }, kWineTimeout);
        status = terminal.waitExit(std::chrono::milliseconds(200));
        if (status) break;
        ASSERT_TRUE(shown) << differencesFromWindowsFrame(terminal, expected);
        terminal.send(" ");
        keys += " ";
    }
    if (!status) status = terminal.waitExit(kWineTimeout);
    ASSERT_TRUE(status) << "the run did not end";
    EXPECT_GE(pauses, 2) << "29 entries pause the list twice";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
    const platform::Frame end = simulatedFrame(kExamples, keys);
    EXPECT_EQ(differencesFromWindowsFrame(terminal, end), "");
    EXPECT_TRUE(showsSomewhere(terminal, "29  Users have answered since 01-01-90"));
    EXPECT_EQ(terminal.cursorRow(), end.cursorRow);
    EXPECT_EQ(terminal.cursorColumn(), end.cursorColumn);
    expectTerminalAsFound(terminal);
}

struct KeyCase {
    const char* name;
    std::string bytes;      // what the terminal sends
    std::string keyScript;  // the same keys for the simulated keyboard
    int cursorRow;
    int cursorColumn;
};

// The line entry's keys as xterm sends them, each reaching the entry as the
// PC key of its console key record.
const KeyCase kKeyCases[] = {
    {"Home, Ins and typing in insert mode", "ERS.TXT\x1b[H\x1b[2~" "CALL", "ERS.TXT{Home}{Ins}CALL", 11, 60},
    {"End switches insert mode off", "ERS.TXT\x1b[H\x1b[2~" "CALL\x1b[F", "ERS.TXT{Home}{Ins}CALL{End}", 11, 67},
    {"Ctrl-Left, Del, Ctrl-Right, Ctrl-End, Left", "CALLERS.TXT JUNK MORE\x1b[1;5D\x1b[1;5D\x1b[3~\x1b[1;5C\x1b[1;5F\x1b[D",
     "CALLERS.TXT JUNK MORE{CtrlLeft}{CtrlLeft}{Del}{CtrlRight}{CtrlEnd}{Left}", 11, 71},
    {"Right and Backspace", "CALLERS.TXX\x1b[D\x1b[C\x7fT", "CALLERS.TXX{Left}{Right}\bT", 11, 67},
    {"F1 and Up change nothing, Ctrl-T shows the function-key line", "CAL\x1bOP\x1b[A\x14", "CAL{F1}{Up}\x14", 11,
     59},
    {"Ctrl-B and Ctrl-F move by words, Ctrl-R toggles insert", "CALLERS TXT\x02\x02\x12X\x06",
     "CALLERS TXT\x02\x02\x12X\x06", 11, 65},
    {"Ctrl-E deletes to the end, Ctrl-U erases the entry", "JUNK\x02\x05" "CALLERS\x15" "AB", "JUNK\x02\x05" "CALLERS\x15" "AB",
     11, 58},
};

TEST(WineConsoleRun, LineEntryKeysEditTheEntryAsOnThePc) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        PtySession terminal(underWine(kFixtures));
        ASSERT_TRUE(waitsForTheFileName(terminal));
        terminal.send(c.bytes);
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, c.cursorRow, c.cursorColumn); }, kWineTimeout))
            << "the cursor is at (" << terminal.cursorRow() << ", " << terminal.cursorColumn() << ")";
        terminal.settle();
        EXPECT_EQ(differencesFromWindowsFrame(terminal, simulatedFrameOfKeyScript(kFixtures, c.keyScript)), "");
    }
}

// The answer file named with its drive: Wine's Z: is the Linux root.
TEST(WineConsoleRun, ANameWithItsDriveLetterIsOpened) {
    PtySession terminal(underWine(kExamples));
    ASSERT_TRUE(waitsForTheFileName(terminal));
    std::string name = "Z:" + kFixtures + "/CALLERS.TXT";
    for (char& c : name)
        if (c == '/') c = '\\';
    terminal.send(name + "\r08-01-90\rV\r");
    ASSERT_TRUE(terminal.waitUntil([&] { return showsSomewhere(terminal, "Users have answered since 08-01-90"); },
                                   kWineTimeout));
    EXPECT_FALSE(showsSomewhere(terminal, "Device unavailable"));
    const auto status = endWithKeys(terminal, " ");
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
}

TEST(WineConsoleRun, CtrlCBreaksTheRunWithItsReportAndExitCode130) {
    PtySession terminal(underWine(kFixtures));
    ASSERT_TRUE(waitsForTheFileName(terminal));
    // Wine leaves the terminal's ISIG on and takes its SIGINT as the console's
    // Ctrl-C; the terminal drops what was typed and not yet read, so Ctrl-C
    // comes once the keys before it have been taken, as a typist's would.
    terminal.send("CALLERS.TXT\r08-0");
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(16).find("08-0") != std::string::npos; }, kWineTimeout))
        << terminal.rowText(16);
    terminal.send("\x03");
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(17).starts_with("Hit any key to return to system"); },
                                   kWineTimeout))
        << terminal.rowText(17);
    EXPECT_NE(terminal.rowText(16).find("08-0*Break*"), std::string::npos) << terminal.rowText(16);
    const auto status = endWithKeys(terminal, "x");
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 130) << describeStatus(*status);
    EXPECT_EQ(differencesFromWindowsFrame(terminal, simulatedFrame(kFixtures, "CALLERS.TXT\r08-0\x03", 'x')), "");
    expectTerminalAsFound(terminal);
}

TEST(WineConsoleRun, AFailureIsReportedAndEndsThroughTheClosingWait) {
    PtySession terminal(underWine(kFixtures));
    ASSERT_TRUE(waitsForTheFileName(terminal));
    terminal.send("NOSUCH.TXT\r08-01-90\rV\r");
    ASSERT_TRUE(terminal.waitUntil([&] { return showsSomewhere(terminal, "File not found"); }, kWineTimeout));
    ASSERT_TRUE(terminal.waitUntil(
        [&] { return terminal.rowText(25).starts_with("Hit any key to return to system"); }, kWineTimeout));
    const auto status = endWithKeys(terminal, "x");
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describeStatus(*status);
    EXPECT_EQ(differencesFromWindowsFrame(terminal, simulatedFrame(kFixtures, "NOSUCH.TXT\r08-01-90\rV\r", 'x')), "");
    expectTerminalAsFound(terminal);
}

// Wine's console keeps the size the terminal had when it started (it takes no
// SIGWINCH), so the picture after a resize cannot be seen here; the notice can.
TEST(WineConsoleRun, ASmallWindowShowsTheNoticeInsteadOfThePicture) {
    PtySession terminal(underWine(kFixtures, 20, 80));
    ASSERT_TRUE(terminal.waitUntil(
        [&] { return terminal.rowText(1).starts_with("TALLYVOX needs 80x25 or more; this window is 80x20."); },
        kWineStartTimeout))
        << terminal.rowText(1);
    terminal.settle(std::chrono::milliseconds(500));
    EXPECT_TRUE(terminal.rowText(1).starts_with("TALLYVOX needs 80x25 or more; this window is 80x20."));
    for (int row = 2; row <= 20; ++row)
        EXPECT_EQ(terminal.rowText(row).find_first_not_of(' '), std::string::npos) << "row " << row << " is not blank";
    EXPECT_EQ(terminal.cursorRow(), 1);
    EXPECT_EQ(terminal.cursorColumn(), 52) << "after the notice";
}

}  // namespace
}  // namespace tallyvox::testing
