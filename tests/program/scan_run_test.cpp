#include <gtest/gtest.h>

#include <string>

#include "screen/tone_engine.hpp"
#include "support/program_run.hpp"

namespace tallyvox {
namespace {

using testing::ProgramRun;

// An answer file of CR LF lines.
std::string lines(std::initializer_list<std::string_view> all) {
    std::string bytes;
    for (const auto line : all) bytes.append(line).append("\r\n");
    return bytes;
}

std::string countLine(int count, std::string_view since) {
    std::string line(1, ' ');
    line.append(std::to_string(count)).append(" ").append(" Users have answered since ").append(since);
    return line;
}

TEST(ScanRun, SelectsEntriesOnOrAfterTheScanFromDate) {
    struct Case {
        const char* name;
        std::string file;
        const char* date;
        int count;
    };
    const Case cases[] = {
        {"older, newer and the year 2000, which comes after 1990",
         lines({"From: A", "12-31-89", "From: B", "01-02-91", "From: C", "01-02-00"}), "08-01-90", 2},
        {"an equal date is selected", lines({"From: A", "08-01-90 12:00"}), "08-01-90", 1},
        {"leading blanks and tabs before From:", lines({"  \t From: A", "09-01-90"}), "08-01-90", 1},
        {"lower-case from: is no entry", lines({"from: A", "09-01-90"}), "08-01-90", 0},
        {"From: SMITH, JOHN keys on JOHN", lines({"From: SMITH, JOHN", "01-01-80"}), "08-01-90", 1},
        {"a comma after the date cuts it", lines({"From: A", "09-01-90, 14:00"}), "08-01-90", 1},
        {"a quoted from line is an entry", lines({"\"From: BOB\"", "09-01-90"}), "08-01-90", 1},
        {"a short date sorts low", lines({"From: A", "08-01"}), "08-01-90", 0},
        {"an empty date line is not selected", lines({"From: A", "", "From: B", "08-02-90"}), "08-01-90", 1},
        {"8-1-90 as the scan text keys on 8--9",
         lines({"From: A", "08-01-90", "From: B", "01-01-89", "From: C", "01-01-79"}), "8-1-90", 2},
        {"a file with no entry", lines({"Q: Modem?", "A: 2400"}), "08-01-90", 0},
        {"From: alone is an entry", lines({"From:", "09-01-90"}), "08-01-90", 1},
        {"a candidate shorter than From: is none", lines({"From", "09-01-90"}), "08-01-90", 0},
        {"nothing after the end mark is read", lines({"From: A", "09-01-90"}) + "\x1a" + lines({"From: B", "09-01-90"}),
         "08-01-90", 1},
        {"an empty file", "", "08-01-90", 0},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        EXPECT_EQ(run.runWithFile(c.file, c.date), 0) << c.name;
        EXPECT_EQ(run.rowText(21, 3, 2 + int(countLine(c.count, c.date).size())), countLine(c.count, c.date))
            << c.name;
        EXPECT_EQ(run.rowText(23, 4, 28), "Game Over Man! Game Over!") << c.name;
    }
}

TEST(ScanRun, EveryModeTextEndsTheSameWay) {
    for (const char* mode : {"v", "p", "b", "Print", "Both", "x"}) {
        ProgramRun run;
        EXPECT_EQ(run.runWithFile(lines({"From: A", "09-01-90"}), "08-01-90", mode), 0) << mode;
        EXPECT_EQ(run.rowText(21, 3, 40), countLine(1, "08-01-90")) << mode;
    }
}

TEST(ScanRun, TheFinalRowsCellByCell) {
    ProgramRun run;
    run.runWithFile(lines({"From: A", "09-01-90", "From: B", "10-01-90", "From: C", "07-01-90"}));
    const std::string count = countLine(2, "08-01-90");
    EXPECT_EQ(run.rowText(21, 3, 2 + int(count.size())), count);
    for (int column = 3; column < 3 + int(count.size()); ++column)
        EXPECT_EQ(run.colourAt(21, column), 0x0F) << "column " << column;  // 15 on 0
    // The rest of the 48 blanks keep the colours of the last searching text, 11 on 0.
    EXPECT_EQ(run.rowText(21, 3 + int(count.size()), 50), std::string(48 - count.size(), ' '));
    EXPECT_EQ(run.colourAt(21, 50), 0x0B);
    for (int column = 4; column <= 28; ++column) EXPECT_EQ(run.colourAt(23, column), 0x0E) << "column " << column;
    // The cursor is shown again below the closing message.
    EXPECT_EQ(run.screen().cursorRow, 24);
    EXPECT_EQ(run.screen().cursorColumn, 1);
    EXPECT_EQ(run.screen().cursorShape, platform::CursorShape::AsFound);
}

TEST(ScanRun, TonesOfAWholeRun) {
    ProgramRun run;
    run.runWithFile(lines({"From: A", "09-01-90"}));
    const auto tones = run.sim.speaker_.tones();
    // Twelve start tones, one after each entry, the tick of the listed entry,
    // and the first closing tone, cut by the ending while its last period
    // sounds, before the second could start.
    ASSERT_EQ(tones.size(), 12u + 3u + 1u + 1u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(tones[i].lengthPeriods(), 10) << i;
    for (std::size_t i = 12; i < 15; ++i) {
        EXPECT_EQ(tones[i].divisor, screen::toneDivisor(500)) << i;
        EXPECT_EQ(tones[i].lengthPeriods(), 16) << i;
    }
    EXPECT_EQ(tones[15].divisor, screen::toneDivisor(1000));
    EXPECT_EQ(tones[15].lengthPeriods(), 1);
    EXPECT_EQ(tones[16].lengthPeriods(), 5);
    EXPECT_FALSE(run.sim.speaker_.sounding());
}

TEST(ScanRun, AnEmptyEntryIsAskedAgainAfterItsTone) {
    ProgramRun run;
    run.writeFile("ANSWERS.TXT", lines({"From: A", "09-01-90"}));
    run.sim.keyboard_.type("\r   \rANSWERS.TXT\r\r08-01-90\r\rv\r");
    run::runProgram(run.sim);
    EXPECT_EQ(run.rowText(21, 3, 40), countLine(1, "08-01-90"));
    // A tone after each of the seven entries, the tick of the listed entry, the first closing tone.
    EXPECT_EQ(run.sim.speaker_.tones().size(), 12u + 7u + 1u + 1u);
}

TEST(ScanRun, AFileNameTypedInLowerCaseOpensItsUpperCaseName) {
    ProgramRun run;
    run.writeFile("ANSWERS.TXT", lines({"From: A", "09-01-90"}));
    EXPECT_EQ(run.run("answers.txt", "08-01-90", "v"), 0);
    EXPECT_EQ(run.rowText(21, 3, 40), countLine(1, "08-01-90"));
}

TEST(ScanRun, AFromLineLastInTheFileEndsWithInputPastEndOfFile) {
    // An unclosed quote takes the rest of the file into the from item.
    for (const char* file :
         {"From: A\r\n", "From: A", "From: A\r\n   ", "\"From: A\r\n09-01-90\r\n", "From: A\r\n  \x1a" "09-01-90\r\n"}) {
        ProgramRun run;
        run.answerClosingWait();
        EXPECT_EQ(run.runWithFile(file), 1);
        EXPECT_NE(run.rowText(21, 3, 10), " 1  User");
        EXPECT_NE(run.rowStartingWith("Input past end of file"), 0) << file;
        EXPECT_NE(run.rowText(23, 4, 28), "Game Over Man! Game Over!");
    }
}

TEST(ScanRun, AMissingFileIsReported) {
    ProgramRun run;
    run.answerClosingWait();
    EXPECT_EQ(run.run("NOTHERE.TXT", "08-01-90", "V"), 1);
    // The last drawing ended on row 23, so the report's line end put it on row
    // 24; the closing wait's two line ends then scrolled it up twice.
    EXPECT_EQ(run.rowStartingWith("File not found"), 22);
}

TEST(ScanRun, AReadRefusedMidScanIsReportedAndTheFileClosed) {
    ProgramRun run;
    std::string file;
    for (int i = 0; i < 200; ++i) file += lines({"From: A", "09-01-80"});  // none listed: no pause
    run.sim.files_.failAtRead = 2;
    run.sim.files_.readFault = platform::HardwareFault::DriveNotReady;
    run.answerClosingWait();
    EXPECT_EQ(run.runWithFile(file), 1);
    EXPECT_NE(run.rowStartingWith("Disk not ready"), 0);
    EXPECT_EQ(run.sim.files_.openHandles, 0);
}

TEST(ScanRun, AFailedCloseInTheEndingIsReportedAndTheRunStillEnds) {
    ProgramRun run;
    // The From: line last in the file fails first; the ending's close of the
    // answer file is then refused, which is a report of its own.
    run.sim.files_.closeFault = platform::HardwareFault::WriteProtected;
    run.answerClosingWait();
    EXPECT_EQ(run.runWithFile(lines({"From: A"})), 1);
    const int first = run.rowStartingWith("Input past end of file");
    EXPECT_NE(first, 0);
    EXPECT_EQ(run.rowStartingWith("Permission denied"), first + 2);  // each report begins with a line end
    EXPECT_EQ(run.sim.files_.openHandles, 0);
    EXPECT_EQ(run.screen().cursorShape, platform::CursorShape::AsFound);
}

TEST(ScanRun, AScriptedRunWritesItsCountToTheRedirectedOutput) {
    ProgramRun run;
    run.writeFile("ANSWERS.TXT", lines({"From: A", "09-01-90", "From: B", "09-01-91"}));
    run.sim.streams_.redirectInput("ANSWERS.TXT\r08-01-90\rV\r");
    run.sim.streams_.redirectOutput();
    EXPECT_EQ(run::runProgram(run.sim), 0);
    // The layout's writes come first (the backdrop's first row of 80 medium shades), then the end of the run.
    const std::string& output = run.sim.streams_.output;
    EXPECT_TRUE(output.starts_with(std::string(80, '\xB1') + "\r\n")) << output;
    EXPECT_TRUE(output.ends_with(std::string(48, ' ') + "\r\n" + countLine(2, "08-01-90") +
                                 "\r\nGame Over Man! Game Over!\r\n"))
        << output;
}

TEST(ScanRun, ARedirectedInputThatEndsInAnEntryIsReported) {
    ProgramRun run;
    run.sim.streams_.redirectInput("ANSWERS.TXT\r08-0");
    run.sim.streams_.redirectOutput();
    EXPECT_EQ(run::runProgram(run.sim), 1);
    const std::string& output = run.sim.streams_.output;
    EXPECT_TRUE(output.starts_with(std::string(80, '\xB1') + "\r\n")) << output;
    EXPECT_TRUE(testing::maskAddresses(output).ends_with(
        "\xDB\xDB\r\nInput past end of file in module TALLYVX3 at address 5456:XXXX\r\n"))
        << output;
}

}  // namespace
}  // namespace tallyvox
