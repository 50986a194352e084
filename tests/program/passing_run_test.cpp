// The form's scan passes over the items between those that matter and notes
// them by their count: a whole run must show the same frames, send the same
// bytes to a redirected standard output, print the same and end the same as
// a run that reads and notes every item.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.hpp"
#include "run/run_program.hpp"
#include "support/mixed_answer_files.hpp"
#include "support/program_run.hpp"
#include "support/stepping_clock.hpp"

namespace tallyvox {
namespace {

using testing::ProgramRun;

struct Run {
    std::vector<platform::Frame> frames;
    std::string output;
    std::string printed;
    std::vector<platform::sim::ToneRecord> tones;
    std::int64_t endNs = 0;
    int exitCode = -1;
};

bool sameFrames(const std::vector<platform::Frame>& a, const std::vector<platform::Frame>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].cells != b[i].cells || a[i].cursorRow != b[i].cursorRow || a[i].cursorColumn != b[i].cursorColumn ||
            a[i].cursorShape != b[i].cursorShape)
            return false;
    return true;
}

bool sameTones(const std::vector<platform::sim::ToneRecord>& a, const std::vector<platform::sim::ToneRecord>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].divisor != b[i].divisor || a[i].startNs != b[i].startNs || a[i].endNs != b[i].endNs) return false;
    return true;
}

// The whole program on the file, with the entries typed and a key ready for
// every pause and for the closing wait of a failed run.
// The clock moves on by a millisecond at every reading, so that frames come
// due while the scan works.
Run runOn(const std::string& bytes, const char* mode, bool redirected, scan::ItemPassing passing) {
    ProgramRun directory;  // the answer file's folder, the current one while it lives
    directory.writeFile("ANSWERS.TXT", bytes);
    testing::SteppingClockSim sim(1'000'000);
    if (redirected) sim.streams_.redirectOutput();
    sim.keyboard_.type(std::string("ANSWERS.TXT\r01-01-90\r") + mode + "\r" + std::string(400, '\r'));
    sim.keyboard_.press(platform::PcKey{'x', 0, false}, ProgramRun::kClosingKeyNs);  // for the wait of a failed run
    Run run;
    run.exitCode = run::runProgram(sim, passing);
    run.frames = sim.display_.frames;
    run.output = sim.streams_.output;
    run.printed = sim.printer_.printed;
    run.tones = sim.speaker_.tones();
    run.endNs = sim.time.nowNs();
    return run;
}

// Holds the two ways against each other; gives how many frames the run showed.
std::size_t expectTheSameRun(const std::string& bytes, const char* mode, bool redirected, const std::string& name) {
    const Run everyItem = runOn(bytes, mode, redirected, scan::ItemPassing::ReadEveryItem);
    const Run passing = runOn(bytes, mode, redirected, scan::ItemPassing::PassOverCounting);
    const std::string where = name + ", mode " + mode + (redirected ? ", output redirected" : ", on the screen");
    EXPECT_EQ(passing.frames.size(), everyItem.frames.size()) << where;
    EXPECT_TRUE(sameFrames(passing.frames, everyItem.frames)) << where;
    EXPECT_TRUE(passing.output == everyItem.output) << where << ": " << passing.output.size() << " bytes against "
                                                    << everyItem.output.size();
    EXPECT_EQ(passing.printed, everyItem.printed) << where;
    EXPECT_TRUE(sameTones(passing.tones, everyItem.tones)) << where;
    EXPECT_EQ(passing.endNs, everyItem.endNs) << where;
    EXPECT_EQ(passing.exitCode, everyItem.exitCode) << where;
    return everyItem.frames.size();
}

// Entries far apart, with long runs of plain items and commas between them:
// while the list changed and its frame waits, the pacer reads the clock in
// the middle of the runs that are passed over.
std::string entriesFarApart(std::mt19937& random, int entries) {
    std::string bytes;
    for (int entry = 0; entry < entries; ++entry) {
        bytes += "From: CALLER " + std::to_string(entry) + "\r\n08-15-90\r\n";
        const unsigned items = 20 + random() % 300;
        for (unsigned item = 0; item < items; ++item) bytes += random() % 2 ? "A: games, swaps\r\n" : "Q: Age?\r\n";
    }
    return bytes;
}

TEST(PassingRun, ShowsAndSendsWhatReadingEveryItemDoes) {
    std::mt19937 random(1991);
    std::size_t frames = 0;
    const std::string farApart = entriesFarApart(random, 150);
    for (const char* mode : {"V", "P", "B"})
        for (const bool redirected : {false, true}) frames += expectTheSameRun(farApart, mode, redirected, "entries far apart");
    EXPECT_GT(frames, 100u);  // frames came due while items were passed over
}

TEST(PassingRun, ShowsAndSendsWhatReadingEveryItemDoesOnMixedFiles) {
    testing::MixedAnswerFiles files;
    for (int round = 0; round < 40; ++round) {
        const std::string bytes = files.next();
        for (const char* mode : {"V", "B"})
            for (const bool redirected : {false, true})
                expectTheSameRun(bytes, mode, redirected, "mixed file " + std::to_string(round));
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace tallyvox
