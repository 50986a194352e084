// The real program in a pseudo-terminal whose answers the test gives itself:
// the colour depth chosen from the environment and the terminal's answers
// (late, split, missing, malformed), the picture drawn again whole when an
// answer raises it, the questions each kind of terminal is not asked, the
// cursor's visibility given back as the terminal said, an answer split across
// reads kept out of the keys, and a terminal too small for the picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

#include "pty_session.hpp"
#include "screen_match.hpp"
#include "support/temp_directory.hpp"
#include "vterm_frame.hpp"

namespace tallyvox::testing {
namespace {

using namespace std::chrono_literals;

const std::string kFixtures = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal";
constexpr std::string_view kNormalRun = "CALLERS.TXT\r08-01-90\rV\r";
// CSI 5 n asks for the terminal's status and CSI 0 n is the reply for "ready". The tests send the
// reply as the last answer of a round, so a question still unanswered when it arrives will get no
// answer.
constexpr std::string_view kStatusQuestion = "\x1b[5n";
constexpr std::string_view kStatusAnswer = "\x1b[0n";
// DECRQSS for SGR: it asks the terminal which colours and attributes are now set. A valid reply
// starts with DCS 1 $ r, a refusal with DCS 0 $ r.
constexpr std::string_view kSgrQuestion = "\x1bP$qm\x1b\\";
// Counted from 1, as cell() and glyph() count, so the first character typed at the prompt lands in
// column 56.
constexpr int kPromptRow = 11, kPromptColumn = 56;

// The search resumes one character after each match, so overlapping matches would count too: "aa"
// is found twice in "aaa". An empty needle would match at every position, so a caller must test
// for one first.
std::size_t countOf(std::string_view haystack, std::string_view needle) {
    std::size_t count = 0;
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++count;
    return count;
}

// A snapshot of this moment, so callers poll it through waitUntil. Visibility is part of the test:
// a hidden cursor that happens to stand on the cell while the screen is drawn does not count.
bool waitsAtThePrompt(const PtySession& terminal) {
    return terminal.cursorVisible() && terminal.cursorRow() == kPromptRow && terminal.cursorColumn() == kPromptColumn;
}

// The one form every cell's colours came in, or Other when they are mixed.
ColourForm formOfEveryCell(const PtySession& terminal) {
    // The first cell's foreground sets the form that every other colour is measured against.
    const ColourForm first = formOf(terminal.cell(1, 1).fg);
    for (int row = 1; row <= platform::kScreenRows; ++row)
        for (int column = 1; column <= platform::kScreenColumns; ++column) {
            const VTermScreenCell cell = terminal.cell(row, column);
            // Backgrounds must agree as well as foregrounds. A picture only partly redrawn, with
            // old palette cells beside new RGB ones, gives Other, so a wait for Rgb ends only when
            // the last cell has changed.
            if (formOf(cell.fg) != first || formOf(cell.bg) != first) return ColourForm::Other;
        }
    return first;
}

// Waits until the program has asked its questions this many times (each round ends with DSR 5).
bool asked(PtySession& terminal, std::size_t rounds) {
    // The count runs over everything received since the session began: after asked(terminal, 1),
    // the next round is awaited with 2, not with 1 again. Using >= lets a round that has already
    // arrived pass at once.
    return terminal.waitUntil([&] { return countOf(terminal.received(), kStatusQuestion) >= rounds; });
}

// One piece of an answer, sent a while after the one before.
struct Piece {
    // Only a view: the text must outlive the sending, as string literals do and as xtermIs does in
    // the table below.
    std::string_view bytes;
    // The pause comes before this piece, not after it. With 0 ms it follows the previous piece
    // directly.
    std::chrono::milliseconds after = 0ms;
};

void sendPieces(PtySession& terminal, const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        // Pieces without a pause may reach the program in a single read. A pause is what makes it
        // meet an answer cut in two.
        if (piece.after > 0ms) std::this_thread::sleep_for(piece.after);
        terminal.send(piece.bytes);
    }
}

// Each row is a whole session: answer the first questions, answer the second if they are due, wait
// for the expected colours, then type the entries and check the final picture. The rows set the
// signs against each other, so that changing which sign wins over another shows up as a wrong
// form.
TEST(TerminalAnswers, ChooseTheDepthByTheFirstSignThatTells) {
    struct Case {
        const char* what;
        std::string term, colorterm, override;
        std::vector<Piece> first;   // the answers to the first questions (who it is...)
        std::vector<Piece> second;  // to the second (the SGR read back...), when they are asked
        // The form every cell must reach at the prompt and still have when the run is over.
        ColourForm form;
        // False where the first round settles the matter or is never answered. The test then
        // insists that no second round was sent.
        bool secondAsked = true;
    };
    // Declared ahead of the table and kept for the whole test, because the pieces hold views into
    // it.
    const std::string xtermIs = "\x1b[>41;379;0c";
    // In the read-backs, 48 is the background, 2 means direct colour and 1, 2, 3 are red, green
    // and blue. So 48:2::1:2:3 (empty colour space), 48:2:1:2:3 and 48;2;1;2;3 all prove 24-bit
    // colour. 48;5;16 says that a palette entry was kept instead, and 48:2:7 lacks components, so
    // plain xterm stays at 16 colours.
    const Case cases[] = {
        {"xterm reads the 24-bit colour back", "xterm", "", "", {{xtermIs}, {kStatusAnswer}},
         {{"\x1bP1$r0;48:2::1:2:3m\x1b\\"}, {kStatusAnswer}}, ColourForm::Rgb},
        {"kitty's spelling", "xterm", "", "", {{"\x1b[>1;4000;26c"}, {kStatusAnswer}},
         {{"\x1bP1$r48:2:1:2:3m\x1b\\"}, {kStatusAnswer}}, ColourForm::Rgb},
        {"the read-back late", "xterm", "", "", {{xtermIs}, {kStatusAnswer}},
         {{"\x1bP1$r0;48;2;1;2;3m\x1b\\", 400ms}, {kStatusAnswer}}, ColourForm::Rgb},
        {"the read-back split across reads", "xterm", "", "", {{xtermIs}, {kStatusAnswer}},
         {{"\x1bP1$r0;48:2:"}, {":1:2:3m\x1b", 100ms}, {"\\", 100ms}, {kStatusAnswer}}, ColourForm::Rgb},
        {"mlterm keeps the nearest of the 256", "mlterm", "", "", {{"\x1b[>24;279;0c"}, {kStatusAnswer}},
         {{"\x1bP1$r0;48;5;16m\x1b\\"}, {kStatusAnswer}}, ColourForm::Palette256},
        {"no answer to the read-back, TERM names 256", "xterm-256color", "", "", {{"\x1b[>0;100;0c"}, {kStatusAnswer}},
         {{kStatusAnswer}}, ColourForm::Palette256},
        {"a malformed read-back", "xterm", "", "", {{xtermIs}, {kStatusAnswer}},
         {{"\x1bP1$r0;48:2:7m\x1b\\"}, {kStatusAnswer}}, ColourForm::Palette16},
        {"an invalid read-back", "xterm-256color", "", "", {{"\x1b[>1;2;0c"}, {kStatusAnswer}},
         {{"\x1bP0$r\x1b\\"}, {kStatusAnswer}}, ColourForm::Palette256},
        {"no answer at all", "xterm", "", "", {}, {}, ColourForm::Palette16, false},
        {"PuTTY by its DA2, asked nothing more", "xterm", "", "", {{"\x1b[>0;136;0c"}, {kStatusAnswer}}, {},
         ColourForm::Rgb, false},
        {"qterminal by its DA2, asked nothing more", "xterm-256color", "truecolor", "",
         {{"\x1b[>0;115;0c"}, {kStatusAnswer}}, {}, ColourForm::Rgb, false},
        {"terminology by its DA2, asked nothing more", "xterm-256color", "", "", {{"\x1b[>61;337;0c"}, {kStatusAnswer}},
         {}, ColourForm::Palette256, false},
        {"zutty by its DA2", "xterm-256color", "", "", {{"\x1b[>64;0;0c"}, {kStatusAnswer}},
         {{"\x1bP0$r\x1b\\"}, {kStatusAnswer}}, ColourForm::Rgb},
        {"COLORTERM before the answer", "xterm-256color", "truecolor", "", {{xtermIs}, {kStatusAnswer}},
         {{"\x1bP1$r0;48;5;16m\x1b\\"}, {kStatusAnswer}}, ColourForm::Rgb},
        // GNU screen passes no 24-bit colour on, though the terminal around it has it.
        {"GNU screen in a truecolour terminal", "screen", "truecolor", "", {{"\x1b[>83;40900;0c"}, {kStatusAnswer}},
         {{"\x1bP1$r0;48:2::1:2:3m\x1b\\"}, {kStatusAnswer}}, ColourForm::Palette16},
        {"GNU screen naming 256", "screen-256color", "truecolor", "", {{"\x1b[>83;40900;0c"}, {kStatusAnswer}},
         {{kStatusAnswer}}, ColourForm::Palette256},
        {"the override over everything", "xterm", "truecolor", "16", {{xtermIs}, {kStatusAnswer}},
         {{"\x1bP1$r0;48:2::1:2:3m\x1b\\"}, {kStatusAnswer}}, ColourForm::Palette16},
    };
    // The expected screen before any entry is typed. One frame serves every row, since the depth
    // changes the form of the colours and not the picture.
    const platform::Frame prompt = simulatedFrame(kFixtures, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions options;
        options.directory = kFixtures;
        options.term = c.term;
        // Turns off the session's own replies, so that the program hears nothing but the pieces of
        // this row.
        options.answersQuestions = false;
        options.environment = {{"COLORTERM", c.colorterm}, {"TALLYVOX_COLOURS", c.override}};
        PtySession terminal(options);
        ASSERT_TRUE(asked(terminal, 1));
        sendPieces(terminal, c.first);
        if (c.secondAsked) {
            ASSERT_TRUE(asked(terminal, 2)) << "the second questions";
            // No further wait is needed: the status question ends the round, so a read-back
            // request sent in it has already been received.
            EXPECT_EQ(countOf(terminal.received(), kSgrQuestion), 1u);
            sendPieces(terminal, c.second);
        }
        // Both conditions are needed. The prompt can appear at the environment's depth while
        // answers are still on their way: in the late xterm row it stands in 16 colours until the
        // read-back comes 400 ms later.
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal) && formOfEveryCell(terminal) == c.form; }))
            << "cells in form " << int(formOfEveryCell(terminal));
        // Leaves time for an unwanted question or redraw to arrive, so that the exact counts below
        // mean something.
        terminal.settle(300ms);
        EXPECT_EQ(differencesFromFrame(terminal, prompt), "");
        if (!c.secondAsked) {
            EXPECT_EQ(countOf(terminal.received(), kStatusQuestion), 1u) << "asked again";
            EXPECT_EQ(countOf(terminal.received(), kSgrQuestion), 0u);
        }
        terminal.send(kNormalRun);
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, kNormalRun)), "")
            << "the answers kept out of the keys";
        // Checked again after the run, because typing the entries must not change the depth.
        EXPECT_EQ(formOfEveryCell(terminal), c.form);
    }
}

TEST(TerminalAnswers, DrawTheWholePictureAgainWhenAnAnswerRaisesTheDepth) {
    PtyOptions options;
    options.directory = kFixtures;
    options.term = "xterm";
    options.answersQuestions = false;
    PtySession terminal(options);
    ASSERT_TRUE(asked(terminal, 1));
    // The picture does not wait for the answers: it starts at the environment's depth.
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
    terminal.settle();
    EXPECT_EQ(formOfEveryCell(terminal), ColourForm::Palette16);
    // Completes the first round. Naming xterm does not settle the depth, so the second round must
    // follow.
    terminal.send("\x1b[>41;379;0c\x1b[0n");
    ASSERT_TRUE(asked(terminal, 2));
    terminal.settle();
    // Taken once the output is quiet and before the read-back goes out. Measured earlier, a screen
    // clear belonging to the first picture could pass for the redraw.
    const std::size_t before = terminal.received().size();
    terminal.send("\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[0n");
    ASSERT_TRUE(terminal.waitUntil([&] { return formOfEveryCell(terminal) == ColourForm::Rgb; }));
    terminal.settle();
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, "")), "");
    // CSI 2 J erases the whole screen. The search starts at the offset saved above, so it accepts
    // only a clear sent after the read-back.
    EXPECT_NE(terminal.received().find("\x1b[2J", before), std::string::npos) << "drawn again whole";
    EXPECT_TRUE(waitsAtThePrompt(terminal));
}

TEST(TerminalAnswers, AskNothingOfATerminalKnownNotToUnderstand) {
    struct Case {
        std::string term;
        bool asked;
    };
    // st logs DA2 and DECRQM and answers no DSR 5; the Linux console knows none of them.
    const Case cases[] = {{"st-256color", false}, {"st", false}, {"linux", false}, {"xterm-256color", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        PtyOptions options;
        options.directory = kFixtures;
        options.term = c.term;
        PtySession terminal(options);
        // Waits for the prompt and not for a question, since three of the four rows must never see
        // one.
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
        terminal.send(kNormalRun);
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        const std::string& bytes = terminal.received();
        // Every DECRQM ends in "$p", so this finds a question about any mode. Each check compares
        // found with expected, and so covers presence and absence alike; made after the exit, it
        // takes in the whole run.
        EXPECT_EQ(bytes.find("$p") != std::string::npos, c.asked) << "DECRQM";
        EXPECT_EQ(bytes.find("\x1b[>c") != std::string::npos, c.asked) << "DA2";
        EXPECT_EQ(bytes.find(kStatusQuestion) != std::string::npos, c.asked) << "DSR";
    }
}

// The cursor shapes sent (DECSCUSR: CSI Ps SP q).
std::size_t shapesSent(std::string_view bytes) {
    std::size_t count = 0;
    // Ps runs from 0 to 6, so one turn of the loop looks for ESC [ 4 SP q, for instance. The
    // result is the sum over all seven.
    for (char style = '0'; style <= '6'; ++style) count += countOf(bytes, std::string("\x1b[") + style + " q");
    return count;
}

// Two signs are at work at different times: ZUTTY_VERSION is known from the start, the DA2 answer
// only later. In the third row the variable has already held the visibility question back when the
// answer shows another terminal, so shapes are sent but the question is not.
TEST(TerminalAnswers, SendZuttyNoCursorShapeNorDecrqm) {
    struct Case {
        const char* what;
        std::string zuttyVersion;
        std::string_view who;  // its DA2 answer
        bool shapes;           // shapes sent once it has said who it is
        bool visibilityAsked;
    };
    const Case cases[] = {
        {"zutty by its variable and its answer", "0.14", "\x1b[>64;0;0c", false, false},
        {"zutty by its answer alone (over ssh)", "", "\x1b[>64;0;0c", false, true},
        {"a VTE terminal started from zutty: the variable leaked", "0.14", "\x1b[>65;7006;1c", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions options;
        options.directory = kFixtures;
        options.answersQuestions = false;
        options.environment = {{"ZUTTY_VERSION", c.zuttyVersion}};
        PtySession terminal(options);
        ASSERT_TRUE(asked(terminal, 1));
        terminal.send(std::string(c.who) + std::string(kStatusAnswer));
        ASSERT_TRUE(asked(terminal, 2));
        // Refuses the colour read-back and ends the round, so no answer is left outstanding.
        terminal.send("\x1bP0$r\x1b\\\x1b[0n");
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
        terminal.settle();
        // Whatever lies beyond this offset was sent after the terminal had said who it is.
        const std::size_t answered = terminal.received().size();
        if (c.shapes) {
            EXPECT_TRUE(terminal.waitUntil([&] { return terminal.cursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE; }))
                << "overwrite mode shows once it is known to take shapes";
        }
        terminal.send(kNormalRun);
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        const std::string_view after = std::string_view(terminal.received()).substr(answered);
        EXPECT_EQ(shapesSent(after) > 0, c.shapes) << "shapes after the answer";
        EXPECT_EQ(countOf(terminal.received(), "\x1b[?25$p") > 0, c.visibilityAsked);
        if (!c.shapes) {
            // "$p" matches a question about any mode. A total of 1 in the second row therefore
            // means that the cursor visibility question counted above is the only one.
            EXPECT_EQ(countOf(terminal.received(), "$p"), c.visibilityAsked ? 1u : 0u) << "no other DECRQM";
        }
        // Only the first row gets here. In the second, nothing pointed to zutty before its answer,
        // so a shape may have gone out by then.
        if (c.zuttyVersion.empty() == false && !c.shapes) {
            EXPECT_EQ(shapesSent(terminal.received()), 0u) << "none before the answer either";
        }
    }
}

TEST(TerminalAnswers, KeepTheColoursInGnuScreenInATruecolourTerminal) {
    // COLORTERM of the terminal around it leaks into screen's session, and
    // screen drops the 24-bit colour it is sent: the picture would be grey.
    const TempDirectory folder;
    const std::string sockets = (folder.path() / "sockets").string();
    std::filesystem::create_directory(sockets);
    // GNU screen refuses a socket directory that others can enter.
    std::filesystem::permissions(sockets, std::filesystem::perms::owner_all);
    // The startup message would otherwise cover the program's screen until a key is pressed.
    const std::string configuration = folder.write("screenrc", "startup_message off\n");
    PtyOptions options;
    options.directory = kFixtures;
    options.environment = {{"COLORTERM", "truecolor"}, {"SCREENDIR", sockets}};
    options.runInside = {"screen", "-c", configuration, "-S", "tallyvox-test"};
    PtySession terminal(options);
    const platform::Frame prompt = simulatedFrame(kFixtures, "");
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }, 10000ms)) << terminal.rowText(11);
    // The result is dropped on purpose: on a timeout the next line compares again and reports
    // which cells differ.
    terminal.waitUntil([&] { return differencesFromFrame(terminal, prompt).empty(); });
    EXPECT_EQ(differencesFromFrame(terminal, prompt), "") << "every cell in the picture's own colours";
    // This is the form in which screen passes the colours on, since the test's terminal sees
    // screen's output and not the program's.
    EXPECT_EQ(formOfEveryCell(terminal), ColourForm::Palette256) << "screen names 256 colours";
    terminal.send(kNormalRun);
    // The process awaited is screen, so its exit status says nothing about the program and is not
    // checked.
    ASSERT_TRUE(terminal.waitExit(10000ms)) << "screen ends with the program";
}

TEST(TerminalAnswers, GiveTheCursorsVisibilityBackAsTheTerminalSaid) {
    struct Case {
        const char* what;
        bool answers;
        // Shown on the terminal before the program starts: CSI ?25l hides the cursor, CSI ?25h
        // shows it.
        std::string_view before;
        bool visibleAfter;
    };
    const Case cases[] = {
        {"hidden before, said so", true, "\x1b[?25l", false},
        {"shown before, said so", true, "\x1b[?25h", true},
        {"hidden before, not said", false, "\x1b[?25l", true},  // a terminal that does not answer gets it shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions options;
        options.directory = kFixtures;
        options.answersQuestions = c.answers;
        options.shownBefore = c.before;
        PtySession terminal(options);
        ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
        EXPECT_TRUE(terminal.cursorVisible()) << "shown on the field during the run";
        terminal.send(kNormalRun);
        const auto status = terminal.waitExit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        EXPECT_EQ(terminal.cursorVisible(), c.visibleAfter);
        // Holds for the silent terminal as well: a missing answer must not make the program ask
        // again.
        EXPECT_EQ(countOf(terminal.received(), "\x1b[?25$p"), 1u) << "asked once";
    }
}

TEST(TerminalAnswers, AssembleAnAnswerSplitAcrossReadsBeforeAnyOfItIsAKey) {
    // A status answer as ESC, then 200 ms later the rest: a slow serial line, or ssh.
    PtyOptions options;
    options.directory = kFixtures;
    options.answersQuestions = false;
    PtySession terminal(options);
    ASSERT_TRUE(asked(terminal, 1));
    // No DA2 answer is given, so the second round can start only if these two pieces were joined
    // into one status answer.
    sendPieces(terminal, {{"\x1b"}, {"[0n", 200ms}});
    ASSERT_TRUE(asked(terminal, 2)) << "the answer was whole: the next questions";
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
    terminal.send(kNormalRun);
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "not \"Bad file name\" for [0nCALLERS.TXT";
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, kNormalRun)), "");
}

TEST(TerminalAnswers, TakeAnEscTypedWhileAnAnswerIsAwaitedAndThenTextAsTheEscKeyAndTheText) {
    // No answer comes, so the program still awaits one when the Esc is typed;
    // "[A" after it cannot go on with an answer, so it is text, not the Up key.
    PtyOptions options;
    options.directory = kFixtures;
    options.answersQuestions = false;
    PtySession terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
    sendPieces(terminal, {{"\x1b"}, {"[A", 120ms}});
    // Two characters of text move the cursor from column 56 to 58. The glyph checks below then
    // show that they are the [ and the A.
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cursorColumn() == kPromptColumn + 2; }, 3000ms))
        << "the Esc key, then [ and A as text";
    EXPECT_EQ(terminal.glyph(kPromptRow, kPromptColumn), U'[');
    EXPECT_EQ(terminal.glyph(kPromptRow, kPromptColumn + 1), U'A');
}

TEST(TerminalAnswers, TakeAnEscTypedOnceNoAnswerIsAwaitedAsTheEscKey) {
    // Typed keys that only look like the start of an answer are keys: once the
    // answers are in, Esc erases the entry as at any other time.
    PtyOptions options;
    options.directory = kFixtures;
    PtySession terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsAtThePrompt(terminal); }));
    // Both rounds must have been asked before the pause, or an answer could still be awaited when
    // the Esc is typed.
    ASSERT_TRUE(asked(terminal, 2));
    terminal.settle(300ms);  // libvterm's answers are in: none is awaited
    terminal.send("XYZ");
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cursorColumn() == kPromptColumn + 3; }));
    terminal.send("\x1b");
    // The three letters took the cursor to column 59, and its return to 56 shows them erased. The
    // time allowed matters because a lone ESC can be told from the start of a longer sequence only
    // by waiting.
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.cursorColumn() == kPromptColumn; }, 2000ms))
        << "the Esc key, alone";
    terminal.send(kNormalRun);
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST(TerminalAnswers, AskATerminalTooSmallOnceToGrowAndNeverToShrink) {
    struct Case {
        int rows, columns;
        std::string_view request;  // "" for none
    };
    // CSI 8 ; rows ; columns t asks for a new size, and each dimension is the larger of what is
    // needed and what is there. 30 rows by 70 columns gives 30;80: the columns grow to 80 and the
    // five spare rows stay.
    const Case cases[] = {{24, 80, "\x1b[8;25;80t"}, {30, 70, "\x1b[8;30;80t"}, {25, 80, ""}, {40, 120, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        PtyOptions options;
        options.directory = kFixtures;
        options.rows = c.rows;
        options.columns = c.columns;
        PtySession terminal(options);
        ASSERT_TRUE(asked(terminal, 1));
        terminal.settle();
        if (c.request.empty()) {
            // Looks for the start of the request, so asking for any size at all fails the row.
            EXPECT_EQ(terminal.received().find("\x1b[8;"), std::string::npos);
        } else {
            EXPECT_EQ(countOf(terminal.received(), c.request), 1u);
        }
        // No entries are typed here, so the run is ended by a signal. Only the fact that it ends
        // is checked, not how.
        terminal.signal(SIGTERM);
        ASSERT_TRUE(terminal.waitExit());
    }
}

TEST(TerminalAnswers, EndTheRunAtOnceOnCtrlCTypedOverTheNotice) {
    PtyOptions options;
    options.directory = kFixtures;
    options.rows = 24;
    PtySession terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(2).find("Ctrl-C to quit") != std::string::npos; }))
        << terminal.rowText(1);
    EXPECT_NE(terminal.rowText(1).find("TALLYVOX needs 80x25; this terminal is 80x24."), std::string::npos);
    EXPECT_NE(terminal.rowText(2).find("Make it larger, or press Ctrl-C to quit."), std::string::npos);
    // The letters come ahead of the Ctrl-C byte, so the break has to work with other keys already
    // waiting before it.
    terminal.send("CAL\x03");
    const auto status = terminal.waitExit(2000ms);
    ASSERT_TRUE(status) << "Ctrl-C did not end the run";
    // 130 is 128 plus SIGINT's number 2, as shells report a break. WIFEXITED requires that the
    // program exits with that code itself and is not killed by the signal.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 130) << "the break";
    EXPECT_EQ(modesDifference(terminal.modesBefore(), terminal.modesNow()), "");
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_TRUE(terminal.penIsDefault());
    // Covers the letters before the Ctrl-C too: left unread, they would turn up on the shell's
    // command line.
    EXPECT_EQ(terminal.typedAndUnread(), 0) << "nothing left to the shell";
}

TEST(TerminalAnswers, KeepTheKeysTypedOverTheNoticeUntilItGrows) {
    PtyOptions options;
    options.directory = kFixtures;
    options.rows = 24;
    PtySession terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&] { return terminal.rowText(1).find("needs 80x25") != std::string::npos; }));
    // Typed one at a time, read as they come: none is lost, none taken unseen.
    for (const char key : kNormalRun) {
        terminal.send(std::string_view(&key, 1));
        // The pause after each key lets the program read it alone, not all of them in one block.
        terminal.settle(20ms);
    }
    // The keys typed make up a complete run, so a program that had acted on them would have exited
    // by now.
    EXPECT_FALSE(terminal.waitExit(500ms)) << "the keys were taken while the notice showed";
    EXPECT_NE(terminal.rowText(1).find("needs 80x25"), std::string::npos);
    terminal.resize(25, 80);
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // The same final picture as an ordinary run shows that the held keys were replayed complete
    // and in order.
    EXPECT_EQ(differencesFromFrame(terminal, simulatedFrame(kFixtures, kNormalRun)), "");
}

}  // namespace
}  // namespace tallyvox::testing
