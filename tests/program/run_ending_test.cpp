// Every way a whole run ends, and what each leaves: the screen, the standard
// output, the closing key wait and the exit code.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "run/run_ending.hpp"
#include "failures/call_site.hpp"
#include "support/failing_allocation.hpp"
#include "support/program_run.hpp"

namespace tallyvox {
namespace {

using testing::maskAddresses;
using testing::ProgramRun;

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

std::string lines(std::initializer_list<std::string_view> all) {
    std::string bytes;
    for (const auto line : all) bytes.append(line).append("\r\n");
    return bytes;
}

std::string rowOf(const platform::Frame& frame, int row, int first = 1, int last = 80) {
    std::string text;
    for (int column = first; column <= last; ++column) text += char(frame.cells[row - 1][column - 1].code);
    return text;
}

std::string padded(std::string_view text) { return std::string(text) + std::string(80 - text.size(), ' '); }

// The frame shown while the run waits for the closing key, or nullptr.
const platform::Frame* closingWaitFrame(const ProgramRun& run) {
    for (const platform::Frame& frame : run.sim.display_.frames)
        for (int row = 1; row <= platform::kScreenRows; ++row)
            if (rowOf(frame, row, 1, int(kHitAnyKey.size())) == kHitAnyKey) return &frame;
    return nullptr;
}

bool screenShows(const ProgramRun& run, std::string_view text) {
    for (const platform::Frame& frame : run.sim.display_.frames)
        for (int row = 1; row <= platform::kScreenRows; ++row)
            if (rowOf(frame, row).find(text) != std::string::npos) return true;
    return false;
}

const std::string kOneEntry = lines({"From: A", "09-01-90"});

// Entries From: A, From: B, ..., each dated after the scan-from date.
std::string entries(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += lines({"From: " + std::string(1, char('A' + i)), "09-01-90"});
    return bytes;
}

// Where the printed report of the entries, undisturbed, holds its second entry.
std::size_t secondPrintedEntry(std::string_view mode) {
    ProgramRun run;
    run.runWithFile(entries(3), "08-01-90", mode);
    return run.sim.printer_.printed.find("From: B");
}
const std::string kFromLast = lines({"From: A"});

struct Ending {
    const char* name;
    std::function<int(ProgramRun&)> run;
    int exitCode;
    bool closingWait;
    std::function<void(const ProgramRun&)> leaves;
};

TEST(RunEnding, EachWayARunEndsLeavesWhatItMust) {
    const Ending endings[] = {
        {"a file that is not found", [](ProgramRun& run) { return run.run("NOTHERE.TXT", "08-01-90", "V"); }, 1, true,
         [](const ProgramRun& run) {
             // The report began below the output position (row 23): on row 24; the
             // wait's line end then scrolled the whole screen, so the report stands
             // on row 23, an empty row follows, and the wait's text is on row 25.
             const platform::Frame& wait = *closingWaitFrame(run);
             // The report's characters take the cells they land on; the rest of the row stays.
             EXPECT_EQ(maskAddresses(rowOf(wait, 23, 1, 54)), "File not found in module TALLYVX3 at address 5456:XXXX");
             EXPECT_EQ(rowOf(wait, 23, 55, 55), "\xB1") << "the backdrop, scrolled up with the report";
             EXPECT_EQ(rowOf(wait, 24), padded(""));
             EXPECT_EQ(rowOf(wait, 25), padded(kHitAnyKey));
             EXPECT_EQ(wait.cursorShape, platform::CursorShape::Hidden) << "the cursor keeps its look";
             // The line end after the key scrolled once more; the cursor is shown where it stands.
             EXPECT_EQ(run.rowText(24), padded(kHitAnyKey));
             EXPECT_EQ(run.rowText(25), padded(""));
             EXPECT_EQ(run.screen().cursorRow, 25);
             EXPECT_EQ(run.screen().cursorColumn, 1);
             EXPECT_EQ(run.screen().cursorShape, platform::CursorShape::AsFound);
             EXPECT_EQ(run.sim.streams_.output, "") << "a report on the console goes into its cells";
         }},
        {"a From: line last in the file", [](ProgramRun& run) { return run.runWithFile(kFromLast); }, 1, true,
         [](const ProgramRun& run) {
             EXPECT_TRUE(screenShows(run, "Input past end of file in module TALLYVX3 at address 5456:"));
             EXPECT_FALSE(screenShows(run, "Users have answered since"));
             EXPECT_EQ(run.sim.files_.openHandles, 0) << "the ending closed the answer file";
         }},
        {"the same with the standard output redirected",
         [](ProgramRun& run) {
             run.sim.streams_.redirectOutput();
             return run.runWithFile(kFromLast);
         },
         1, false,
         [](const ProgramRun& run) {
             EXPECT_TRUE(maskAddresses(run.sim.streams_.output)
                             .ends_with("\r\nInput past end of file in module TALLYVX3 at address 5456:XXXX\r\n"))
                 << run.sim.streams_.output;
             EXPECT_FALSE(screenShows(run, "Input past"));
         }},
        {"a redirected input that ends inside an entry",
         [](ProgramRun& run) {
             run.writeFile("ANSWERS.TXT", kOneEntry);
             run.sim.streams_.redirectInput("ANSWERS.TXT\r08-0");
             return run::runProgram(run.sim);
         },
         1, false, [](const ProgramRun& run) { EXPECT_TRUE(screenShows(run, "Input past end of file in module")); }},
        {"a redirected input that ends after the last entry",
         [](ProgramRun& run) {
             run.writeFile("ANSWERS.TXT", kOneEntry);
             run.sim.streams_.redirectInput("ANSWERS.TXT\r08-01-90\rV\r");
             return run::runProgram(run.sim);
         },
         0, false, [](const ProgramRun& run) { EXPECT_EQ(run.rowText(23, 4, 28), "Game Over Man! Game Over!"); }},
        {"a redirected input that ends at the pause prompt",
         [](ProgramRun& run) {
             run.writeFile("ANSWERS.TXT", entries(13));
             run.sim.streams_.redirectInput("ANSWERS.TXT\r08-01-90\rV\r");
             return run::runProgram(run.sim);
         },
         0, false,
         [](const ProgramRun& run) {
             EXPECT_FALSE(screenShows(run, "Users have answered")) << "the scan ended at the pause";
             EXPECT_FALSE(screenShows(run, "Input past end of file")) << "with no message";
             EXPECT_EQ(run.sim.files_.openHandles, 0);
         }},
        {"the printer out of paper in Print mode",
         [](ProgramRun& run) {
             run.sim.printer_.failAtByte = secondPrintedEntry("P") + 3;
             run.sim.printer_.writeFault = platform::PrinterStatus::OutOfPaper;
             return run.runWithFile(entries(3), "08-01-90", "P");
         },
         1, true,
         [](const ProgramRun& run) {
             EXPECT_TRUE(screenShows(run, "Out of paper in module TALLYVX3 at address 5456:"));
             EXPECT_TRUE(run.sim.printer_.printed.ends_with("From: A 09-01-90\r\nFro")) << "what was printed stays";
             EXPECT_EQ(run.sim.printer_.closes, 1);
             EXPECT_EQ(run.sim.files_.openHandles, 0) << "the ending closed the answer file";
         }},
        {"a fault while printing in Both mode",
         [](ProgramRun& run) {
             run.sim.printer_.failAtByte = secondPrintedEntry("B") + 3;
             run.sim.printer_.writeFault = platform::PrinterStatus::WriteFault;
             return run.runWithFile(entries(3), "08-01-90", "B");
         },
         1, true,
         [](const ProgramRun& run) {
             // The searching text's line end on row 21 was the last console output: the report is on row 23.
             const platform::Frame& wait = *closingWaitFrame(run);
             EXPECT_TRUE(rowOf(wait, 23).starts_with("Device fault in module TALLYVX3 at address 5456:"))
                 << rowOf(wait, 23);
             EXPECT_EQ(rowOf(wait, 25), padded(kHitAnyKey));
             EXPECT_EQ(rowOf(wait, 9, 3, 18), "From: A 09-01-90") << "the list keeps the entry shown";
         }},
        {"Ctrl-C typed after 08-0",
         [](ProgramRun& run) {
             run.writeFile("ANSWERS.TXT", kOneEntry);
             run.sim.keyboard_.type("ANSWERS.TXT\r08-0\x03");
             return run::runProgram(run.sim);
         },
         130, true,
         [](const ProgramRun& run) {
             const platform::Frame& wait = *closingWaitFrame(run);
             EXPECT_EQ(rowOf(wait, 16, 62, 72), "08-0*Break*") << "right after the typed text";
             EXPECT_EQ(rowOf(wait, 17, 1, int(kHitAnyKey.size())), kHitAnyKey) << "the next row";
             EXPECT_TRUE(run.sim.files_.openedPaths.empty()) << "no file was opened";
             EXPECT_EQ(run.sim.printer_.opens, 0);
         }},
        {"Ctrl-Break typed into the file name",
         [](ProgramRun& run) {
             run.sim.keyboard_.type("ANS");
             run.sim.keyboard_.press(platform::PcKey{0, 0, true});
             return run::runProgram(run.sim);
         },
         130, true,
         [](const ProgramRun& run) { EXPECT_EQ(rowOf(*closingWaitFrame(run), 11, 56, 65), "ANS*Break*"); }},
        {"Ctrl-C with the standard output redirected",
         [](ProgramRun& run) {
             run.sim.streams_.redirectOutput();
             run.sim.keyboard_.type("ANS\x03");
             return run::runProgram(run.sim);
         },
         130, false,
         [](const ProgramRun& run) {
             // The entry echoes on the screen; the report goes to the output.
             // The file field's bar was the last output; no line end before or after the report.
             EXPECT_TRUE(run.sim.streams_.output.ends_with(std::string(20, '\xDB') + "*Break*"));
             EXPECT_EQ(run.rowText(11, 56, 58), "ANS");
         }},
        {"a close refused in the ending",
         [](ProgramRun& run) {
             run.sim.files_.closeFault = platform::HardwareFault::WriteProtected;
             return run.runWithFile(kFromLast);
         },
         1, true,
         [](const ProgramRun& run) {
             EXPECT_TRUE(screenShows(run, "Input past end of file in module"));
             EXPECT_TRUE(screenShows(run, "Permission denied in module"));
             EXPECT_EQ(run.sim.files_.openHandles, 0);
         }},
        {"the printer's close refused in the ending after a normal scan",
         [](ProgramRun& run) {
             // A print server that does not take the job's end has not printed the report.
             run.sim.printer_.closeStatus = platform::PrinterStatus::Other;
             return run.runWithFile(entries(2), "08-01-90", "P");
         },
         1, true,
         [](const ProgramRun& run) {
             EXPECT_TRUE(screenShows(run, "Device I/O error in module TALLYVX3 at address 5456:"));
             EXPECT_EQ(run.sim.printer_.closes, 1) << "closed once: the ending's second round finds it closed";
             EXPECT_EQ(run.sim.files_.openHandles, 0);
         }},
        {"the console's tone queue refused at the start",
         [](ProgramRun& run) {
             // The first allocation of a tone queue's block; nothing of the run stands yet.
             const testing::FailingAllocation noToneQueue(512, testing::FailingAllocation::Times::Once);
             return run::runProgram(run.sim);
         },
         1, true,
         [](const ProgramRun& run) {
             EXPECT_EQ(run.sim.streams_.output, "\r\nOut of memory\r\n\r\n" + std::string(kHitAnyKey) + "\r\n")
                 << "no location part, and with no console the report goes to the stream as it is";
             EXPECT_TRUE(run.sim.display_.frames.empty());
         }},
        {"the run's working memory refused at the start",
         [](ProgramRun& run) {
             // The channel table alone is 256 pointers; the console's blocks are smaller.
             const testing::FailingAllocation noWorkingMemory(1024, testing::FailingAllocation::Times::Once);
             return run::runProgram(run.sim);
         },
         1, true,
         [](const ProgramRun& run) {
             // Nothing was drawn yet: the report starts below the cursor's first place, (1, 1).
             const platform::Frame& wait = *closingWaitFrame(run);
             EXPECT_EQ(rowOf(wait, 2), padded("Out of memory")) << "no location part";
             EXPECT_EQ(rowOf(wait, 4), padded(kHitAnyKey));
             EXPECT_TRUE(run.sim.keyboard_.flushTimesNs.size() == 1);
         }},
        {"the normal end", [](ProgramRun& run) { return run.runWithFile(kOneEntry); }, 0, false,
         [](const ProgramRun& run) {
             EXPECT_EQ(run.rowText(23, 4, 28), "Game Over Man! Game Over!");
             EXPECT_EQ(run.rowText(24), std::string(80, '\xB1')) << "the ending writes nothing";
             EXPECT_EQ(run.rowText(25), padded(""));
             EXPECT_EQ(run.screen().cursorRow, 24);
             EXPECT_EQ(run.screen().cursorColumn, 1);
             EXPECT_EQ(run.screen().cursorShape, platform::CursorShape::AsFound);
             EXPECT_FALSE(run.sim.speaker_.sounding()) << "the last closing tone is cut off";
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        ProgramRun run;
        run.answerClosingWait();
        EXPECT_EQ(ending.run(run), ending.exitCode);
        EXPECT_EQ(run.tookClosingKey(), ending.closingWait);
        if (ending.closingWait && !run.sim.display_.frames.empty()) {
            ASSERT_NE(closingWaitFrame(run), nullptr);
        }
        ending.leaves(run);
    }
}

TEST(RunEnding, TheClosingWaitDropsKeysTypedBeforeAndDuringItsPause) {
    // The pause ends when the wait empties the keyboard buffer; a first run finds that moment.
    std::int64_t pauseEndNs = 0;
    {
        ProgramRun run;
        run.answerClosingWait();
        EXPECT_EQ(run.run("NOTHERE.TXT", "08-01-90", "V"), 1);
        ASSERT_EQ(run.sim.keyboard_.flushTimesNs.size(), 1u);
        pauseEndNs = run.sim.keyboard_.flushTimesNs.front();
    }
    ProgramRun run;
    run.sim.keyboard_.type("NOTHERE.TXT\r08-01-90\rV\ry");  // the y typed ahead of the failure
    run.sim.keyboard_.press(platform::PcKey{'z', 0, false}, pauseEndNs - run::kClosingPauseNs / 2);
    run.answerClosingWait();
    EXPECT_EQ(run::runProgram(run.sim), 1);
    EXPECT_TRUE(run.tookClosingKey()) << "y or z ended the wait";
}

// Memory that runs out while the program makes a text of its own (here the
// layout's time stamp, the clock's first use in the run), outside every
// operation that turns a lack of memory into its failure.
class SimPlatformOutOfTextMemory : public platform::sim::SimPlatform {
public:
    platform::Clock& clock() override { return withoutMemory_; }

private:
    class Clock : public platform::Clock {
    public:
        explicit Clock(platform::Clock& real) : real_(real) {}
        platform::LocalTime localTime() override { throw std::bad_alloc(); }
        std::int64_t monotonicNs() override { return real_.monotonicNs(); }
        void sleepUntilNs(std::int64_t deadlineNs) override { real_.sleepUntilNs(deadlineNs); }

    private:
        platform::Clock& real_;
    };
    Clock withoutMemory_{clock_};
};

TEST(RunEnding, TextMemoryRunningOutAnywhereIsReportedAndEndsThroughTheEnding) {
    SimPlatformOutOfTextMemory sim;
    sim.keyboard_.press(platform::PcKey{'x', 0, false}, ProgramRun::kClosingKeyNs);
    EXPECT_EQ(run::runProgram(sim), 1);
    bool reported = false;
    for (const platform::Frame& frame : sim.display_.frames)
        for (int row = 1; row <= platform::kScreenRows; ++row)
            reported = reported || rowOf(frame, row).starts_with("Out of string space in module TALLYVX3 at address 5456:");
    EXPECT_TRUE(reported);
    EXPECT_GE(sim.time.nowNs(), ProgramRun::kClosingKeyNs) << "through the closing key wait";
    EXPECT_EQ(sim.display_.lastFrame().cursorShape, platform::CursorShape::AsFound) << "the console restored";
}

// The second group of a report's address.
std::string addressOf(const ProgramRun& run, std::string_view report) {
    for (const platform::Frame& frame : run.sim.display_.frames)
        for (int row = 1; row <= platform::kScreenRows; ++row) {
            const std::string text = rowOf(frame, row);
            if (!text.starts_with(report)) continue;
            const std::size_t at = text.find("at address 5456:");
            if (at != std::string::npos) return text.substr(at + 16, 4);
        }
    return "";
}

TEST(RunEnding, TheAddressNamesTheFailingCallAndStaysTheSameFromRunToRun) {
    const auto missingFile = [] {
        ProgramRun run;
        run.answerClosingWait();
        run.run("NOTHERE.TXT", "08-01-90", "V");
        return addressOf(run, "File not found");
    };
    const auto fromLast = [] {
        ProgramRun run;
        run.answerClosingWait();
        run.runWithFile(kFromLast);
        return addressOf(run, "Input past end of file");
    };
    const auto entryEnded = [] {
        ProgramRun run;
        run.sim.streams_.redirectInput("ANS");
        run::runProgram(run.sim);
        return addressOf(run, "Input past end of file");
    };
    const std::string open = missingFile(), dateLine = fromLast(), entry = entryEnded();
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(missingFile(), open) << "the same call, the same address";
    EXPECT_EQ(fromLast(), dateLine);
    EXPECT_NE(open, dateLine);
    EXPECT_NE(dateLine, entry) << "62 from the answer file and 62 from the entry are two places";

    // The number reads back to the scan driver's file, on the line of the open.
    const unsigned number = std::stoul(open, nullptr, 16);
    const auto files = failures::callSiteFiles();
    ASSERT_GE(number >> failures::kSiteLineBits, 1u);
    ASSERT_LE(number >> failures::kSiteLineBits, files.size());
    EXPECT_EQ(files[(number >> failures::kSiteLineBits) - 1], "scan/scan_driver.cpp");
}

}  // namespace
}  // namespace tallyvox
