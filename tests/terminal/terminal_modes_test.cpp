// The real program in a pseudo-terminal, about the terminal itself: the
// picture's colours at each colour depth, the cursor over an empty field,
// the cursor style asked for and given back, synchronized output,
// keypad-transmit mode, and a terminal too small for the picture, which
// takes no key until it grows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "pty_session.hpp"
#include "screen_match.hpp"
#include "support/temp_directory.hpp"
#include "vterm_frame.hpp"

namespace tallyvox::testing {
namespace {

// TALLYVOX_FIXTURES_DIR must be defined as a string when this is compiled. The same directory goes
// to the program and to simulatedFrame, so that both sides of a comparison read the same answer
// files.
const std::string kFixtures = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal";
// Three answers, each ended by a carriage return. Tests that type other bytes for the same run
// still compare with the frame simulated from this string, so those bytes must add up to the same
// three answers.
constexpr std::string_view kNormalRun = "CALLERS.TXT\r08-01-90\rV\r";
// Rows and columns count from 1 here, as in the calls on PtySession; the cells of a
// platform::Frame count from 0, hence the subtractions where one is indexed.
constexpr int kPromptRow = 11, kPromptColumn = 56;  // the answer file name's field

PtyOptions inFixtures() {
    PtyOptions options;
    options.directory = kFixtures;
    return options;
}

// A hidden cursor at the right place does not count.
bool waitsAtThePrompt(const PtySession& terminal) {
    return terminal.cursorVisible() && terminal.cursorRow() == kPromptRow && terminal.cursorColumn() == kPromptColumn;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t countOf(std::string_view haystack, std::string_view needle) {
    std::size_t count = 0;
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++count;
    return count;
}

TEST(TerminalModes, ShowsThePicturesColoursAtTheDepthTheTerminalHas) {
    struct Case {
        std::string term, colorterm, override;
        ColourForm form;
    };
    // The rows go from the weakest hint to the strongest: TERM alone, then COLORTERM raising the
    // depth, then TALLYVOX_COLOURS deciding over both. It works in either direction: "16" brings a
    // truecolor terminal down to Palette16, and "256" lifts a plain xterm to Palette256.
    const Case cases[] = {
        {"xterm", "", "", ColourForm::Palette16},
        {"xterm-256color", "", "", ColourForm::Palette256},
        {"xterm-256color", "truecolor", "", ColourForm::Rgb},
        {"xterm", "24bit", "", ColourForm::Rgb},
        {"xterm-256color", "truecolor", "16", ColourForm::Palette16},
        {"xterm", "", "256", ColourForm::Palette256},
    };
    // The expected picture is the same at every depth, so one simulation serves all the cases.
    const platform::Frame prompt = simulatedFrame(kFixtures, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term + " COLORTERM=" + c.colorterm + " TALLYVOX_COLOURS=" + c.override);
        PtyOptions options = inFixtures();
        options.term = c.term;
        options.environment = {{"COLORTERM", c.colorterm}, {"TALLYVOX_COLOURS", c.override}};
        PtySession terminal(options);
        // A failed ASSERT returns from the whole test, so the remaining cases are not run; the
        // EXPECT lines below let the loop go on.
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
        // The whole picture, however slow a loaded machine makes its drawing.
        terminal.waitUntil([&] { return differencesFromFrame(terminal, prompt).empty(); });
        // The result of the wait above is dropped on purpose: if it times out, this comparison
        // fails and prints what differs.
        EXPECT_EQ(differencesFromFrame(terminal, prompt), "") << "each cell in the picture's own colour";
        // A cell counts once even if both its colours are wrong. formOf gives Other for a default
        // colour, so a cell left in the terminal's own colours counts as well.
        int otherForms = 0;
        for (int row = 1; row <= platform::kScreenRows; ++row)
            for (int column = 1; column <= platform::kScreenColumns; ++column) {
                const VTermScreenCell cell = terminal.cell(row, column);
                // Black is 16 of the 256, not 0 of the 16, where the 256 are sent.
                otherForms += formOf(cell.fg) != c.form || formOf(cell.bg) != c.form;
            }
        EXPECT_EQ(otherForms, 0) << "cells whose colours came in another form";
    }
}

TEST(TerminalModes, DrawsAnEmptyFieldAsBlanksOnRedSoTheCursorShows) {
    PtySession terminal(inFixtures());
    const platform::Frame prompt = simulatedFrame(kFixtures, "");
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
    terminal.waitUntil([&] { return differencesFromFrame(terminal, prompt).empty(); });
    // These two checks are on the simulated frame, not the terminal: they confirm the premise that
    // the field holds full blocks whose foreground, the low four bits of the colour, is 4. A block
    // in red covers its cell, so the terminal may show it as a blank with a red background.
    const platform::Cell held = prompt.cells[kPromptRow - 1][kPromptColumn - 1];
    ASSERT_EQ(held.code, 219) << "the console holds a full block in the empty field";
    ASSERT_EQ(held.colour & 15, 4) << "in red";
    for (int column = kPromptColumn; column < kPromptColumn + 8; ++column) {
        const VTermScreenCell shown = terminal.cell(kPromptRow, column);
        EXPECT_EQ(terminal.glyph(kPromptRow, column), U' ') << "column " << column;
        // pcColourOf turns any of the three colour forms into a PC colour from 0 to 15, so this
        // holds whatever depth the session runs at.
        EXPECT_EQ(pcColourOf(shown.bg), 4) << "column " << column << ": " << describeCell(shown);
        // A cursor drawn in the cell's foreground colour shows on red (white: 7.8 to 1; the field's black was 2.7).
        EXPECT_GE(platform::posix::contrastOf(pcColourOf(shown.fg), 4), 4.5) << "column " << column << ": " << describeCell(shown);
    }
    // The bytes are U+2588 in UTF-8. Searching all the output also catches a block that was sent
    // and then painted over.
    EXPECT_EQ(terminal.received().find("\xe2\x96\x88"), std::string::npos) << "a full block was sent";
    // Typed characters take the field's cells; the rest stays blanks on red.
    terminal.send("CAL");
    // Three typed characters move the cursor from column 56 to 59, which shows that the keys were
    // taken.
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cursorColumn() == kPromptColumn + 3; }));
    terminal.settle();
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, "CAL")), "");
}

TEST(TerminalModes, GivesBackTheCursorStyleTheTerminalReported) {
    struct Case {
        const char* what;
        bool answers;
        std::string_view styleBefore;  // DECSCUSR the terminal had before the run
        std::string_view givenBack;    // the last DECSCUSR of the run
        int shape;
    };
    // In the underline case the shape is the same during and after the run, so there it is the
    // last style sequence sent that shows the restoring. Without an answer the earlier style is
    // unknown, and parameter 0 asks for the terminal's default.
    const Case cases[] = {
        {"a terminal that answers, with a steady bar", true, "\x1b[6 q", "\x1b[6 q", VTERM_PROP_CURSORSHAPE_BAR_LEFT},
        {"a terminal that answers, with an underline", true, "\x1b[4 q", "\x1b[4 q", VTERM_PROP_CURSORSHAPE_UNDERLINE},
        {"a terminal that does not answer", false, "", "\x1b[0 q", VTERM_PROP_CURSORSHAPE_BLOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions options = inFixtures();
        options.answersQuestions = c.answers;
        options.shownBefore = c.styleBefore;
        PtySession terminal(options);
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
        EXPECT_EQ(terminal.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE) << "overwrite mode during the run";
        terminal.send(kNormalRun);
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        const std::string& bytes = terminal.received();
        EXPECT_EQ(countOf(bytes, "\x1bP$q q\x1b\\"), 1u) << "the style is asked for once";
        // The last " q" ends the last style sequence. Three characters back is its Esc, so five
        // characters give the whole of it, as in "\x1b[6 q"; this relies on a parameter of one
        // digit.
        EXPECT_EQ(bytes.substr(bytes.rfind(" q") - 3, 5), c.givenBack);
        EXPECT_EQ(terminal.cursorShape(), c.shape);
        EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, kNormalRun)), "")
            << "the answer is kept out of the keys";
    }
}

TEST(TerminalModes, SendsSynchronizedOutputMarksOnlyInPairsToATerminalThatKnowsThem) {
    for (const bool knows : {true, false}) {
        SCOPED_TRACE(knows ? "a terminal that knows mode 2026" : "one that does not");
        PtyOptions options = inFixtures();
        options.knowsSynchronizedOutput = knows;
        PtySession terminal(options);
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
        terminal.send(kNormalRun);
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        const std::string& bytes = terminal.received();
        const std::size_t begins = countOf(bytes, "\x1b[?2026h"), ends = countOf(bytes, "\x1b[?2026l");
        EXPECT_EQ(begins, ends);
        if (knows) {
            EXPECT_GT(begins, 0u) << "the list's pages are drawn in synchronized updates";
        } else {
            EXPECT_EQ(begins, 0u);
        }
        // Equal counts would also allow an end before its begin, or two begins and then two ends.
        // So each begin must have an end after it, and that end must come before the next begin.
        for (std::size_t begin = bytes.find("\x1b[?2026h"); begin != std::string::npos;
             begin = bytes.find("\x1b[?2026h", begin + 1)) {
            const std::size_t end = bytes.find("\x1b[?2026l", begin);
            ASSERT_NE(end, std::string::npos) << "a begin mark without its end";
            // After the last begin mark this find gives npos, the largest size_t, so the
            // comparison holds there too.
            EXPECT_GT(bytes.find("\x1b[?2026h", begin + 1), end) << "a begin mark inside an update";
        }
        EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, kNormalRun)), "");
    }
}

TEST(TerminalModes, TurnsKeypadTransmitModeOnForTheRunAndOffAtItsEnd) {
    PtySession terminal(inFixtures());
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
    const std::size_t on = terminal.received().find("\x1b[?1h\x1b=");
    ASSERT_NE(on, std::string::npos);
    EXPECT_LT(on, terminal.received().find("\x1b[2J")) << "before the first frame";
    // Keys in their application forms (Home, the keypad's Enter) and st's Ins.
    terminal.send("ALLERS.TXT\x1bOH\x1b[4hC\x1bOM08-01-90\x1bOMV\x1bOM");
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const std::string& bytes = terminal.received();
    const std::size_t off = bytes.rfind("\x1b[?1l\x1b>");
    ASSERT_NE(off, std::string::npos);
    // The last switch off must come after the last switch on, however often the mode was set in
    // between.
    EXPECT_GT(off, bytes.rfind("\x1b[?1h\x1b="));
    // The frames agree only if Home went to the start of the field and Ins turned inserting on:
    // the C then makes CALLERS.TXT of ALLERS.TXT, where overwriting would leave CLLERS.TXT. The
    // keypad's Enter has to end all three answers.
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, kNormalRun)), "");
}

TEST(TerminalModes, TurnsKeypadTransmitModeOnAgainAfterAStop) {
    constexpr std::string_view kOn = "\x1b[?1h\x1b=", kOff = "\x1b[?1l\x1b>";
    PtySession terminal(inFixtures());
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
    terminal.settle();
    // Searching from here on keeps output from before the stop from matching.
    const std::size_t before = terminal.received().size();
    terminal.signal(SIGTSTP);
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.received().find(kOff, before) != std::string::npos; }))
        << "the stop gives the shell the terminal's own keys";
    // The switch on is looked for only after this point, as the one sent at the start of the run
    // would match otherwise.
    const std::size_t stopped = terminal.received().find(kOff, before);
    terminal.signal(SIGCONT);
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.received().find(kOn, stopped) != std::string::npos; }))
        << "the run's keys again";
    // These keys are sent only once the mode is seen to be on again, so they reach a run that has
    // resumed.
    terminal.send("ALLERS.TXT\x1bOH\x1b[2~C\r08-01-90\rV\r");  // Home and Ins in their application forms
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, kNormalRun)), "");
}

TEST(TerminalModes, TakesNoKeyWhileTheTerminalIsTooSmall) {
    PtyOptions options = inFixtures();
    // One row short of the 25 the picture needs.
    options.rows = 24;
    options.answersQuestions = false;  // nothing but the typed keys in the terminal's input
    PtySession terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(1).find("80x25") != std::string::npos; }));
    terminal.send(kNormalRun);
    terminal.settle(std::chrono::milliseconds(400));
    EXPECT_NE(terminal.rowText(1).find("needs 80x25"), std::string::npos) << terminal.rowText(1);
    // An empty result means the program is still running when the time is up, which is what is
    // wanted here.
    EXPECT_FALSE(terminal.waitExit(std::chrono::milliseconds(300))) << "the keys were taken unseen";
    terminal.resize(25, 80);
    // Nothing is typed again after the resize, so a normal end shows that the earlier keys were
    // kept and then read.
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status) << "the keys typed while too small were not taken once it grew";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, kNormalRun)), "");
}

TEST(TerminalModes, ARunThatEndsWhileTheTerminalIsTooSmallWaitsUntilItIsSeen) {
    // The keys come from a file, so the whole run goes on while the notice shows.
    const TempDirectory folder;
    const std::string input = folder.write("keys.txt", kNormalRun);
    for (const bool grows : {true, false}) {
        SCOPED_TRACE(grows ? "the terminal grows" : "Ctrl-C gives up the wait");
        PtyOptions options = inFixtures();
        options.rows = 24;
        options.stdinPath = input;
        PtySession terminal(options);
        EXPECT_FALSE(terminal.waitExit(std::chrono::milliseconds(800))) << "it ended unseen";
        EXPECT_NE(terminal.rowText(1).find("needs 80x25"), std::string::npos) << terminal.rowText(1);
        if (grows) terminal.resize(25, 80);
        else terminal.send("x\x03");
        // Both ways out give exit code 0: the run was already complete, so Ctrl-C ends only the
        // wait and is not reported as a break.
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status) << "it did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        // Without the resize the terminal still has 24 rows, so there is no full picture to
        // compare.
        if (grows) {
            EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, kNormalRun)), "") << "its last picture";
        }
        // In the Ctrl-C case an x was typed ahead of it, and that must be consumed too.
        EXPECT_EQ(terminal.typedAndUnread(), 0) << "nothing typed then is left to the shell";
        EXPECT_TRUE(terminal.cursorVisible());
    }
}

}  // namespace
}  // namespace tallyvox::testing
