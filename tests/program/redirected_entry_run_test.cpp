// Whole runs whose entries come from a redirected standard input: its bytes
// edit the entry as the keys do, echoed on the screen unless the standard
// output is redirected too.
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.hpp"

namespace tallyvox {
namespace {

using testing::ProgramRun;

// One date on each side of the 08-01-90 that the runs enter, so the expected count is 1 and not 0
// or 2.
const std::string kAnswers = "From: A\r\n09-01-90\r\nFrom: B\r\n07-01-90\r\n";
const std::string kCountText = "1  Users have answered since 08-01-90";

// Rows and columns count from 1 and last is included: columns 56 to 66 give 11 characters.
std::string frameRowText(const platform::Frame& frame, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) text += char(frame.cells[row - 1][column - 1].code);
    return text;
}

// Whether the screen showed these texts at some moment of the run (the list
// box drawn after the form covers rows 8 to 20).
bool someFrameShows(const ProgramRun& run, int row, std::string_view text, int nextRow, std::string_view nextText) {
    // Both texts must stand in the same frame, each from column 1; a message and an entry shown at
    // different moments do not count.
    for (const platform::Frame& frame : run.sim.display_.frames)
        if (frameRowText(frame, row, 1, int(text.size())) == text &&
            frameRowText(frame, nextRow, 1, int(nextText.size())) == nextText)
            return true;
    return false;
}

bool screenShows(const ProgramRun& run, std::string_view text) {
    for (int row = 1; row <= platform::kScreenRows; ++row)
        if (run.rowText(row).find(text) != std::string::npos) return true;
    return false;
}

TEST(RedirectedEntryRun, TheBytesEditTheEntryAsTheKeysDo) {
    struct Case {
        const char* name;
        std::string input;
        std::string fileField;  // what the screen shows from (11, 56) at the end
    };
    // Literals are split after \x1b and \x0b because the A of the name would otherwise be read as
    // another hex digit. The case with byte 0 gives its length, 24, as a plain literal would end
    // at that byte. In the Ctrl-K case the name overwrites the first 11 X's and Ctrl-E clears the
    // rest, hence the blanks expected after it.
    const Case cases[] = {
        {"CR LF lines, each pair one Enter", "ANSWERS.TXT\r\n08-01-90\r\nV\r\n", "ANSWERS.TXT"},
        {"8 deletes to the left", "ANSWERX\bS.TXT\r08-01-90\rV\r", "ANSWERS.TXT"},
        {"27 erases the entry", "JUNK.DAT\x1b" "ANSWERS.TXT\r08-01-90\rV\r", "ANSWERS.TXT"},
        {"the control codes edit: Ctrl-K home, Ctrl-E to the end", "XXXXXXXXXXXXXXX\x0b" "ANSWERS.TXT\x05\r08-01-90\rV\r",
         "ANSWERS.TXT    "},
        {"byte 0 is no key", std::string("ANSWERS\0.TXT\r08-01-90\rV\r", 24), "ANSWERS.TXT"},
        {"blanks and a quote around the name", "  \"ANSWERS.TXT\"  \r08-01-90\rV\r", "  \"ANSWERS.TXT\"  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case, so that no frame or file of the case before is seen.
        ProgramRun run;
        run.writeFile("ANSWERS.TXT", kAnswers);
        run.sim.streams_.redirectInput(c.input);
        EXPECT_EQ(run::runProgram(run.sim), 0);
        // The last column is 55 plus the length: 11 characters from column 56 end at 66. Blanks at
        // the ends of the expected text are compared too.
        EXPECT_EQ(run.rowText(11, 56, 55 + int(c.fileField.size())), c.fileField);
        EXPECT_EQ(run.rowText(21, 4, 3 + int(kCountText.size())), kCountText);
    }
}

TEST(RedirectedEntryRun, ALineOfTwoItemsIsTakenAgainBelowTheMessage) {
    ProgramRun run;
    run.writeFile("ANSWERS.TXT", kAnswers);
    // The comma makes the first line two items, so it is refused; the second line answers the same
    // entry, and the date and mode follow in step.
    run.sim.streams_.redirectInput("ANSWERS,TXT\rANSWERS.TXT\r08-01-90\rV\r");
    EXPECT_EQ(run::runProgram(run.sim), 0);
    // Looked for among all frames, since the list box has covered rows 13 and 14 by the end.
    EXPECT_TRUE(someFrameShows(run, 13, "Redo from start", 14, "ANSWERS.TXT"));
    EXPECT_EQ(run.rowText(21, 4, 3 + int(kCountText.size())), kCountText);
}

TEST(RedirectedEntryRun, TheInputEndingInsideAnEntryIsReportedAfterTheTypedText) {
    ProgramRun run;
    run.writeFile("ANSWERS.TXT", kAnswers);
    run.sim.streams_.redirectInput("ANSWERS.TXT\r08-01\x0b");  // Ctrl-K: the cursor back at the start of the entry
    EXPECT_EQ(run::runProgram(run.sim), 1);
    EXPECT_TRUE(screenShows(run, "Input past end of file"));
    // With the cursor back at column 62, a report written there would overwrite the five
    // characters typed.
    EXPECT_EQ(run.rowText(16, 62, 66), "08-01") << "the text kept, the report after it";
}

TEST(RedirectedEntryRun, Byte3BreaksTheRun) {
    ProgramRun run;
    run.writeFile("ANSWERS.TXT", kAnswers);
    // Byte 3 arrives inside the date, after the file entry is complete; the valid bytes behind it
    // must not carry the run on to the count.
    run.sim.streams_.redirectInput("ANSWERS.TXT\r08\x03-01-90\rV\r");
    EXPECT_EQ(run::runProgram(run.sim), 130);
    EXPECT_TRUE(screenShows(run, "*Break*"));
    EXPECT_FALSE(screenShows(run, "Users have answered"));
}

TEST(RedirectedEntryRun, NothingIsEchoedWhenTheOutputIsRedirectedToo) {
    ProgramRun run;
    run.writeFile("ANSWERS.TXT", kAnswers);
    run.sim.streams_.redirectInput("ANSWERS,TXT\rANSWERS.TXT\r08-01-90\rV\r");
    run.sim.streams_.redirectOutput();
    EXPECT_EQ(run::runProgram(run.sim), 0);
    const std::string& output = run.sim.streams_.output;
    // The count shows that the run got past the refused line to its end, so the missing echo below
    // is not due to a run that stopped early.
    EXPECT_NE(output.find(kCountText), std::string::npos) << output;
    EXPECT_EQ(output.find("ANSWERS"), std::string::npos) << "no echo: " << output;
    EXPECT_EQ(output.find("Redo from start"), std::string::npos) << output;
    EXPECT_FALSE(screenShows(run, "ANSWERS"));
    EXPECT_FALSE(screenShows(run, "Redo from start"));
}

TEST(RedirectedEntryRun, TypedEntriesAreEchoedOnTheScreenWhenOnlyTheOutputIsRedirected) {
    ProgramRun run;
    run.writeFile("ANSWERS.TXT", kAnswers);
    run.sim.streams_.redirectOutput();
    // The carriage return inside the first argument splits it into a refused entry and its second
    // try.
    EXPECT_EQ(run.run("ANSWERS,TXT\rANSWERS.TXT", "08-01-90", "V"), 0);
    // The field keeps the refused text, because the second try is echoed on row 14, below the
    // message.
    EXPECT_EQ(run.rowText(11, 56, 66), "ANSWERS,TXT");
    EXPECT_TRUE(someFrameShows(run, 13, "Redo from start", 14, "ANSWERS.TXT"));
    EXPECT_NE(run.sim.streams_.output.find(kCountText), std::string::npos);
    EXPECT_EQ(run.sim.streams_.output.find("ANSWERS"), std::string::npos) << "the echo stays on the screen";
}

}  // namespace
}  // namespace tallyvox
