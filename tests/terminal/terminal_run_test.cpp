// The real program in a pseudo-terminal: what a person sees, the keys they
// type, and the terminal given back exactly as found whatever ends the run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "pty_session.hpp"
#include "screen_match.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {
namespace {

const std::string kFixtures = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal";
// Three answers in the order the program asks for them, each ended by a CR: the answer file, the
// start date and V. The same text goes to the terminal and to the simulated run, so the two can be
// compared cell by cell.
constexpr std::string_view kNormalRun = "CALLERS.TXT\r08-01-90\rV\r";

// The program starts in the directory that simulatedFrame is also given, so a bare name such as
// CALLERS.TXT means the same fixture in both runs.
PtyOptions inFixtures() {
    PtyOptions options;
    options.directory = kFixtures;
    return options;
}

// Rows and columns count from 1. A hidden cursor at the right place does not count as waiting. Row
// 11, column 56 is where the first answer begins, so after four typed characters the same prompt
// waits at column 60.
bool waitsAt(const PtySession& terminal, int row, int column) {
    return terminal.cursorVisible() && terminal.cursorRow() == row && terminal.cursorColumn() == column;
}

// Synchronized output is off at the end: every begin mark has its end mark after it.
bool synchronizedOutputEnded(const std::string& bytes) {
    // The search starts from the last begin mark, so an end mark before it cannot satisfy the
    // check. Output without a begin mark passes too, since nothing was left switched on.
    const std::size_t begin = bytes.rfind("\x1b[?2026h");
    return begin == std::string::npos || bytes.find("\x1b[?2026l", begin) != std::string::npos;
}

// Meant for after waitExit: while the program runs, its own modes and cursor shape are in force
// and these checks would fail. An empty modesDifference means the modes are equal.
void expectTerminalAsFound(const PtySession& terminal) {
    EXPECT_EQ(modesDifference(terminal.modesBefore(), terminal.modesNow()), "");
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK) << "the default shape again";
    EXPECT_TRUE(terminal.penIsDefault());
    EXPECT_TRUE(synchronizedOutputEnded(terminal.received()));
}

TEST(TerminalRun, ShowsTheConsolesCellsAndGivesTheTerminalBackAtTheEnd) {
    PtySession terminal(inFixtures());
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); })) << terminal.rowText(11);
    // The cursor at the prompt says nothing about the other cells, so the output is left to settle
    // before the whole picture is compared.
    terminal.settle();
    // With no keys the simulated run stands at its first prompt. The comparison gives text that
    // describes the differences, so the empty string is the pass and a failure prints what
    // differs.
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, "")), "");
    EXPECT_EQ(terminal.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE) << "overwrite mode";

    terminal.send(kNormalRun);
    // Empty when the program is still running at the time limit, which is why the status is
    // asserted before it is dereferenced. It is a raw wait status: WEXITSTATUS means something
    // only when WIFEXITED holds, hence the pair in each check.
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status) << "the run did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // The expected end picture is computed from the same keys, not stored, so it follows the
    // fixtures when they change.
    const platform::Frame end = simulatedFrame(kFixtures, kNormalRun);
    EXPECT_EQ(differencesFromFrame(terminal, end), "");
    EXPECT_EQ(terminal.cursorRow(), end.cursorRow);
    EXPECT_EQ(terminal.cursorColumn(), end.cursorColumn);
    expectTerminalAsFound(terminal);
}

TEST(TerminalRun, EndsAFailureThroughTheClosingWaitWithTheTerminalAsFound) {
    PtySession terminal(inFixtures());
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    // The y is typed ahead of the failure: the closing wait drops it.
    terminal.send("NOSUCH.TXT\r08-01-90\rV\ry");
    // The row of the message depends on how far the screen has moved by then, so the 25 rows are
    // searched. The message must begin its row.
    const auto reported = [&] {
        for (int row = 1; row <= 25; ++row)
            if (terminal.rowText(row).starts_with("File not found")) return true;
        return false;
    };
    ASSERT_TRUE(terminal.waitUntil(reported));
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(25).starts_with("Hit any key to return to system"); }));
    // An empty result after 400 ms means that the program is still waiting. Had the y been kept,
    // it would have answered the wait and the run would have ended here.
    EXPECT_FALSE(terminal.waitExit(std::chrono::milliseconds(400))) << "a key typed before the wait ended it";
    terminal.send("x");
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "a failed run ends with exit code 1";
    // The keys typed ahead, with the dropped y, and the key that answers the closing wait are
    // given apart, as they were sent here.
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, "NOSUCH.TXT\r08-01-90\rV\ry", 'x')), "");
    expectTerminalAsFound(terminal);
}

TEST(TerminalRun, EndsABreakWithItsReportTheClosingWaitAndExitCode130) {
    PtySession terminal(inFixtures());
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    terminal.send("CALLERS.TXT\r08-0\x03");
    // Nothing has pushed the picture up to the last row here: the break report stands on row 16
    // and the wait on the row below it.
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(17).starts_with("Hit any key to return to system"); }))
        << terminal.rowText(17);
    // The report follows the typed characters on their own row, so the unfinished date 08-0 and
    // *Break* read as one piece of text.
    EXPECT_TRUE(terminal.rowText(16).find("08-0*Break*") != std::string::npos) << terminal.rowText(16);
    // Ctrl-C answers the wait like any key; one typed during the wait's short
    // pause is dropped, so it is typed until one comes after it. Once the run has
    // given the terminal back its own modes, a Ctrl-C would be the shell's
    // interrupt: none is typed then (a slow exit, as under a sanitizer, would meet it).
    std::optional<int> status;
    // Fifty tries of 100 ms bound the loop to about five seconds of waiting. It stops at the first
    // status, and a run that never ends fails at the assertion below instead of hanging the test.
    for (int tries = 0; tries < 50 && !status; ++tries) {
        if (modesDifference(terminal.modesBefore(), terminal.modesNow()) != "") terminal.send("\x03");
        status = terminal.waitExit(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(status);
    // 130 is 128 plus 2, the number of SIGINT. The program exits with this code itself, so
    // WIFEXITED holds, unlike for a SIGINT sent from outside.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 130) << "the shell's code of an interrupted run";
    // The simulated wait is answered with x and the real one with Ctrl-C. The pictures must still
    // agree, so the answering key leaves no trace on the screen.
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, "CALLERS.TXT\r08-0\x03", 'x')), "");
    expectTerminalAsFound(terminal);
}

TEST(TerminalRun, EndsAScriptedFailureAtOnceWithExitCode1) {
    // Declared before the session and therefore destroyed after it, so the input file's directory
    // outlasts the program that reads from it.
    const TempDirectory scratch;
    const std::string input = scratch.write("stdin", "NOSUCH.TXT\r08-01-90\rV\r");
    PtyOptions options = inFixtures();
    options.stdinPath = input;
    PtySession terminal(options);
    // There is no wait for the prompt and no key is sent: the answers come from the file, and the
    // run has to end by itself.
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status) << "no closing wait when the input is redirected";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    bool reported = false;
    // Output still goes to the terminal because just the input is redirected, so the failure is
    // looked for on the screen, here with the module name behind it.
    for (int row = 1; row <= 25; ++row) reported = reported || terminal.rowText(row).starts_with("File not found in module TALLYVX3");
    EXPECT_TRUE(reported);
    expectTerminalAsFound(terminal);
}

TEST(TerminalRun, RestoresTheTerminalBeforeDyingOfASignal) {
    // SIGINT is sent here as a signal and not typed as Ctrl-C, so the run must die of it and not
    // exit with 130. Each signal ends its program, hence a new session in each round.
    const int signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV, SIGABRT};
    for (const int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        PtySession terminal(inFixtures());
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
        terminal.send("CALL");
        // Column 60 shows that the four characters were taken and echoed. Without this wait the
        // signal could arrive first and the cursor checks below would depend on timing.
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 60); }));
        terminal.signal(signal);
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status);
        // A parent must see a death by the signal itself. An ordinary exit after the cleanup, even
        // with code 128 plus the number, would fail WIFSIGNALED.
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << "dies of the same signal";
        expectTerminalAsFound(terminal);
        EXPECT_EQ(terminal.cursorRow(), 11);
        EXPECT_EQ(terminal.cursorColumn(), 60) << "at the console's output position";
    }
}

TEST(TerminalRun, ShowsEscapeSequencesOfTheAnswerFileAsGlyphs) {
    PtySession terminal(inFixtures());
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    const std::string keys = "ESCAPES.TXT\r01-01-90\rV\r";
    terminal.send(keys);
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    // Every cell the console shows, an Esc or a bell of the file among them, shows as its glyph.
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, keys)), "");
    // The raw bytes are searched as well as the picture, because a changed title leaves the cells
    // as they are and a screen switch could be undone before the comparison.
    const std::string& bytes = terminal.received();
    EXPECT_EQ(bytes.find("\x1b]0;owned"), std::string::npos) << "the title escape reached the terminal";
    EXPECT_EQ(bytes.find("\x1b[?1049h"), std::string::npos) << "the screen switch reached the terminal";
    // The literal is split because c is a hexadecimal digit: written in one piece, the escape
    // would run on into it.
    EXPECT_EQ(bytes.find("\x1b" "c"), std::string::npos) << "the reset reached the terminal";
    expectTerminalAsFound(terminal);
}

TEST(TerminalRun, KeepsThePictureAtTheTopLeftOfALargerTerminal) {
    PtyOptions options = inFixtures();
    options.rows = 40;
    options.columns = 120;
    PtySession terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    terminal.settle();
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, "")), "");
    for (int row = 1; row <= 40; ++row) {
        // Rows 1 to 25 hold the picture in columns 1 to 80, so they must be blank from 81. Rows 26
        // to 40 must be blank from column 1. The assertion stops at the first stray glyph; going
        // on could report up to 2,800 cells.
        const int firstBlank = row <= 25 ? 81 : 1;
        for (int column = firstBlank; column <= 120; ++column)
            ASSERT_EQ(terminal.glyph(row, column), U' ') << "(" << row << "," << column << ")";
    }
}

TEST(TerminalRun, ShowsANoticeOnASmallTerminalAndThePictureOnceItIsResized) {
    PtyOptions options = inFixtures();
    options.rows = 20;
    options.columns = 60;
    PtySession terminal(options);
    // The notice names the size the program needs, so it is recognised by 80x25 in the first row
    // and not by its full wording.
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(1).find("80x25") != std::string::npos; }))
        << terminal.rowText(1);
    terminal.settle();
    EXPECT_FALSE(terminal.cursorVisible());
    // Rows come first, then columns. No key follows, so the program has to notice the new size and
    // draw the picture by itself.
    terminal.resize(25, 80);
    const platform::Frame prompt = simulatedFrame(kFixtures, "");
    EXPECT_TRUE(terminal.waitUntil([&] { return differencesFromFrame(terminal, prompt).empty(); }))
        << differencesFromFrame(terminal, prompt);
    // The cursor was hidden under the notice, so it has to be visible again as well as back at the
    // prompt.
    EXPECT_TRUE(waitsAt(terminal, 11, 56));
}

TEST(TerminalRun, DecodesKeysSentAsEscapeSequencesAndSplitAcrossWrites) {
    PtySession terminal(inFixtures());
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    // An unknown sequence, F1 and Alt-X are no text; DEL erases the X.
    const std::string_view pieces[] = {"CA\x1b[9", "9~\x1bO", "P\x1bx", "X\x7fLLERS.TXT\r", "08-01-90\rV\r"};
    for (const std::string_view piece : pieces) {
        terminal.send(piece);
        // The pause lets the program read one piece before the next arrives. It has to stay well
        // below the time after which an Esc counts as a key of its own, or the cut sequences would
        // turn into text.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, kNormalRun)), "");
}

TEST(TerminalRun, TellsALoneEscFromASequence) {
    PtySession terminal(inFixtures());
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    terminal.send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // well past the wait for the rest
    terminal.send("[A");  // after a lone Esc these are text
    // Two characters move the cursor from 56 to 58, so the Esc itself took no cell.
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 58); }));
    EXPECT_EQ(terminal.glyph(11, 56), U'[');
    EXPECT_EQ(terminal.glyph(11, 57), U'A');
}

TEST(TerminalRun, SendsAReportToARedirectedOutputAndLeavesTheScreenAlone) {
    const TempDirectory scratch;
    const std::string output = (scratch.path() / "stdout").string();
    PtyOptions options = inFixtures();
    options.stdoutPath = output;
    PtySession terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    terminal.send("NOSUCH.TXT\r08-01-90\rV\r");
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status) << "no closing wait when the output is redirected";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    std::ifstream file(output, std::ios::binary);
    const std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(report.find("\r\nFile not found"), std::string::npos) << report;
    // The terminal shows the failure only as the line on standard error, which it is.
    int linesOnTerminal = 0;
    for (int row = 1; row <= 25; ++row) {
        const std::string text = terminal.rowText(row);
        if (text.find("File not found") == std::string::npos) continue;
        ++linesOnTerminal;
        EXPECT_NE(text.find("tallyvox: File not found"), std::string::npos) << text;
        EXPECT_EQ(text.find("in module"), std::string::npos) << text;
    }
    EXPECT_EQ(linesOnTerminal, 1);
    expectTerminalAsFound(terminal);
}

TEST(TerminalRun, TakesKeysFromARedirectedInput) {
    const TempDirectory scratch;
    const std::string input = scratch.write("stdin", kNormalRun);
    PtyOptions options = inFixtures();
    options.stdinPath = input;
    PtySession terminal(options);
    // The run takes its answers from the file and reaches a normal end without a key from the
    // terminal.
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    expectTerminalAsFound(terminal);
}

}  // namespace
}  // namespace tallyvox::testing

namespace tallyvox::testing {
namespace {

// A failure with standard output redirected is told on standard error once
// the terminal is given back: the line starts on a line of its own, below
// what the run left on the screen, and the shell's prompt that follows
// begins at the first column of the next line.
TEST(TerminalRun, TheFailureLineStandsOnALineOfItsOwnAndThePromptBeginsAtTheLeft) {
    const TempDirectory scratch;
    PtyOptions options = inFixtures();
    options.stdoutPath = (scratch.path() / "stdout").string();
    options.rows = 30;  // room below the picture, as most terminals have
    PtySession terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAt(terminal, 11, 56); }));
    terminal.send("NOSUCH.TXT\r08-01-90\rV\r");
    ASSERT_TRUE(terminal.waitExit());
    terminal.settle();
    int failureRow = 0;
    for (int row = 1; row <= options.rows; ++row)
        if (terminal.rowText(row).find("tallyvox: File not found") != std::string::npos) failureRow = row;
    ASSERT_NE(failureRow, 0) << "the failure line is on the terminal";
    EXPECT_TRUE(terminal.rowText(failureRow).starts_with("tallyvox: File not found")) << terminal.rowText(failureRow) << "\n" << ::testing::PrintToString(terminal.received().substr(terminal.received().size() > 300 ? terminal.received().size() - 300 : 0));
    EXPECT_EQ(terminal.cursorColumn(), 1) << "where the prompt begins";
    EXPECT_EQ(terminal.cursorRow(), failureRow + 1) << "where the prompt begins";
}

}  // namespace
}  // namespace tallyvox::testing
