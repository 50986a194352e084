// The ending's reports called directly, for the failures no whole run of this
// platform can meet: ids without a text, the system failures.
#include "run/run_ending.hpp"

#include <gtest/gtest.h>

#include "platform/sim/sim_platform.hpp"
#include "support/row_text.hpp"

namespace tallyvox::run {
namespace {

// Holds a simulated platform, a console on it and the ending under test, so a report can be called
// directly and read back from the last frame.
struct EndingOnTheConsole {
    explicit EndingOnTheConsole(RunState routing = RunState{})
        : console(sim, screen::ConsoleRouting{routing.inputIsConsole, routing.outputIsConsole}), ending(sim, routing) {
        // The routing only tells the console and the ending where output goes; the simulated
        // streams have to be switched separately to agree with it.
        if (!routing.outputIsConsole) sim.streams_.redirectOutput();
        ending.attachConsole(console);
    }
    // The closing key, if the ending waits for one, long after the report.
    void pressClosingKey() { sim.keyboard_.press(platform::PcKey{'x', 0, false}, 3'600'000'000'000); }
    bool waitedForKey() const { return sim.keyboard_.waitCount > 0; }
    std::string row(int number) const {
        const std::string text = testing::rowText(sim.display_.lastFrame(), number);
        // A blank row finds no character, and npos + 1 wraps to 0, so the result is empty.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // Members are built in this order: the console and the ending both take sim, so it must stay
    // first.
    platform::sim::SimPlatform sim;
    screen::TextConsole console;
    RunEnding ending;
};

TEST(RunEndingReports, AnIdWithoutATextIsUnprintableWithItsLocation) {
    for (const failures::MessageId id : {failures::MessageId(1), failures::MessageId(100)}) {
        EndingOnTheConsole run;
        run.pressClosingKey();
        failures::FatalError error(id);
        error.markCallSite(std::source_location::current());
        EXPECT_EQ(run.ending.reportFatalError(error), kExitFailed);
        EXPECT_TRUE(run.waitedForKey());
        // Only the text up to the colon is checked.
        EXPECT_TRUE(run.row(2).starts_with("Unprintable error in module TALLYVX3 at address 5456:")) << run.row(2);
        EXPECT_EQ(run.ending.state().errorInForce, id);
    }
}

TEST(RunEndingReports, AStartUpRefusalHasNoLocationAndASystemFailureNoKeyWait) {
    struct Case {
        failures::MessageId id;
        const char* text;
        bool closingWait;
    };
    // Two ids share the text "Out of memory", so only the key wait tells them apart.
    const Case cases[] = {
        {failures::message::kRequiresNewerSystem, "Requires DOS 2.10 or later", false},
        {failures::message::kNoRoomForDataArea, "Out of memory", false},
        {failures::message::kMemoryArenaError, "DOS memory-arena error", false},
        {failures::message::kFarHeapCorrupt, "Far heap corrupt", false},
        {failures::message::kOutOfMemory, "Out of memory", true},
    };
    for (const Case& c : cases) {
        EndingOnTheConsole run;
        // The key is queued even where no wait is expected, so a wrong wait can end and show in
        // waitedForKey.
        run.pressClosingKey();
        EXPECT_EQ(run.ending.reportStartUpRefusal(c.id), kExitFailed) << c.text;
        // The whole row is compared, so an appended location would fail here.
        EXPECT_EQ(run.row(2), c.text);
        EXPECT_EQ(run.waitedForKey(), c.closingWait) << c.text;
    }
}

}  // namespace
}  // namespace tallyvox::run
