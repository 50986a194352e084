/*
 * Checks how a requested duration and frequency become whole periods and a divisor, and how
 * playTone paces its caller on a simulated clock. The arithmetic is tested on its own; the engine
 * tests go through a console, where time moves when a call waits or a test advances it, and then
 * read back the tones the simulated speaker recorded. A call made while a tone sounds returns once
 * that tone has one period left, so behind a 16-period tone it returns at period 15.
 */
#include "screen/tone_engine.hpp"

#include <gtest/gtest.h>

#include <array>

#include "failures/fatal_error.hpp"
#include "support/console_fixture.hpp"

namespace tallyvox::screen {
namespace {

using platform::sim::kTonePeriodNs;
using testing::ConsoleOnSim;

// A tick is 22 steps, rounded to the nearest, and the periods are one and a half times the steps
// with the fraction dropped. For 0.3 ticks, 6.6 steps round to 7, and 10.5 periods become 10.
TEST(ToneArithmetic, DurationsGiveStepsAndPeriods) {
    struct Case {
        float ticks;
        int u, periods;
    };
    // The rows around 0.02 mark where sound begins: 0.02 is 0.44 of a step and gives nothing,
    // 0.023 is 0.506 and gives one. In the 2978.8 row only the periods reach the cap, since 65534
    // steps would make 98301.
    const Case cases[] = {
        {0.3f, 7, 10},   {0.5f, 11, 16},  {0.061f, 1, 1},  {0.2f, 4, 6},   {0.9f, 20, 30},
        {0.01f, 0, 0},   {0.02f, 0, 0},   {0.023f, 1, 1},  {1.0f, 22, 33},
        {0.25f, 6, 9},   // 5.5 steps: a tie goes to the even one
        {0.75f, 16, 24},  // 16.5 steps: a tie goes to the even one
        {2978.8f, 65534, 65535},  // the length keeps to 65535 periods
        {65535.0f, 65535, 65535},
    };
    for (const auto& c : cases) {
        const ToneLength length = toneLength(c.ticks);
        EXPECT_EQ(length.u, c.u) << c.ticks;
        EXPECT_EQ(length.periods, c.periods) << c.ticks;
    }
}

// The fraction is dropped, not rounded: a dividend of 1193180 fits each row, and over 600 it gives
// 1988.6, expected as 1988.
TEST(ToneArithmetic, DivisorIsWholeNumberDivision) {
    EXPECT_EQ(toneDivisor(8000), 149);
    EXPECT_EQ(toneDivisor(600), 1988);
    EXPECT_EQ(toneDivisor(500), 2386);
    EXPECT_EQ(toneDivisor(37), 32248);
    EXPECT_EQ(toneDivisor(32767), 36);
}

// Each tone lasts 10 periods, so the eleven before the last end at 110, and the last call returns
// one period earlier, at 109.
TEST(ToneEngine, TwelveStartTonesFollowOneAnotherWithoutAGap) {
    ConsoleOnSim at;
    constexpr std::array frequencies = {8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 900, 800, 700, 600};
    for (const int hz : frequencies) at.console.playTone(hz, 0.3f);
    // The last call returned while its tone sounds: one period of the one before it was left.
    EXPECT_NEAR(double(at.sim.time.nowNs()) / kTonePeriodNs, 109.0, 0.01);
    // About 11 periods of sound remain here, so 200 more let the queue run dry before the speaker
    // and timer are checked.
    at.sim.time.advanceTo(at.sim.time.nowNs() + std::int64_t(200 * kTonePeriodNs));
    const auto tones = at.sim.speaker_.tones();
    ASSERT_EQ(tones.size(), frequencies.size());
    for (std::size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].divisor, toneDivisor(frequencies[i])) << i;
        EXPECT_NEAR(tones[i].startPeriodsFrom(tones[0].startNs), 10.0 * double(i), 0.01) << i;
        EXPECT_EQ(tones[i].lengthPeriods(), 10) << i;
        if (i > 0) {
            // Compared exactly, unlike the start times above, because even one nanosecond between
            // two tones would be a gap.
            EXPECT_EQ(tones[i].startNs, tones[i - 1].endNs) << "a gap before tone " << i;
        }
    }
    EXPECT_FALSE(at.sim.speaker_.sounding());
    EXPECT_FALSE(at.sim.time.timerRunning());  // the timer stops when the queue is empty
}

TEST(ToneEngine, ATickLastsOnePeriod) {
    ConsoleOnSim at;
    at.console.playTone(1000, 0.061f);
    at.sim.time.advanceTo(std::int64_t(10 * kTonePeriodNs));
    const auto tones = at.sim.speaker_.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].lengthPeriods(), 1);
    EXPECT_EQ(tones[0].divisor, 1193);
}

// The second call rounds to zero periods. Had it been queued, it would have waited until period 15
// of the first tone, so an unmoved clock shows that it returned at once.
TEST(ToneEngine, TooShortADurationDoesNothingAtAll) {
    ConsoleOnSim at;
    at.console.playTone(500, 0.5f);
    const auto before = at.sim.time.nowNs();
    at.console.playTone(500, 0.01f);  // no wait either
    EXPECT_EQ(at.sim.time.nowNs(), before);
    at.sim.time.advanceTo(std::int64_t(100 * kTonePeriodNs));
    EXPECT_EQ(at.sim.speaker_.tones().size(), 1u);
}

// Exactly zero is a command to stop, unlike a tiny duration that merely rounds to zero. The tone
// is cut at period 5, where the clock stands, and not at its planned 330.
TEST(ToneEngine, DurationZeroSilencesAToneInProgressAndDropsTheQueue) {
    ConsoleOnSim at;
    at.console.playTone(500, 10.0f);  // 330 periods
    at.sim.time.advanceTo(std::int64_t(5 * kTonePeriodNs));
    at.console.playTone(700, 0.0f);
    EXPECT_FALSE(at.sim.speaker_.sounding());
    EXPECT_FALSE(at.sim.time.timerRunning());
    const auto tones = at.sim.speaker_.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].lengthPeriods(), 5);
}

// The second call waits until period 15, so the stop cuts the first tone there, one short of its
// 16. The 600 tone never reaches the speaker, even after 100 more periods.
TEST(ToneEngine, StopCutsTheSoundingToneAndTheQueued) {
    ConsoleOnSim at;
    at.console.playTone(500, 0.5f);
    at.console.playTone(600, 0.5f);  // queued once the first has one period left
    at.console.stopTones();
    EXPECT_FALSE(at.sim.speaker_.sounding());
    at.sim.time.advanceTo(at.sim.time.nowNs() + std::int64_t(100 * kTonePeriodNs));
    const auto tones = at.sim.speaker_.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].lengthPeriods(), 15);
}

// The wait comes before the frequency check: the clock has already moved to period 15 when the
// error is raised.
TEST(ToneEngine, ABadFrequencyIsRefusedOnceThePreviousToneHasEnded) {
    ConsoleOnSim at;
    at.console.playTone(500, 0.5f);  // 16 periods
    EXPECT_THROW(at.console.playTone(20, 1.0f), failures::FatalError);
    EXPECT_NEAR(double(at.sim.time.nowNs()) / kTonePeriodNs, 15.0, 0.01);
}

// Silence takes its place in the queue like a tone, but the speaker records none for it. The 500
// tone is therefore the only one recorded, and it starts after the 16 silent periods.
TEST(ToneEngine, FrequencyZeroIsSilenceForTheLength) {
    ConsoleOnSim at;
    at.console.playTone(0, 0.5f);
    at.console.playTone(500, 0.5f);
    at.sim.time.advanceTo(std::int64_t(100 * kTonePeriodNs));
    const auto tones = at.sim.speaker_.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].startPeriodsFrom(0), 16.0, 0.01);
}

// The bell waits for the full 16 periods, not for the point one period earlier at which a queued
// playTone would return.
TEST(ToneEngine, TheBeepWaitsForTheSoundingTone) {
    ConsoleOnSim at;
    at.console.playTone(500, 0.5f);
    at.console.writeText("\a");
    ASSERT_EQ(at.sim.display_.bellTimesNs.size(), 1u);
    EXPECT_NEAR(double(at.sim.display_.bellTimesNs[0]) / kTonePeriodNs, 16.0, 0.01);
}

}  // namespace
}  // namespace tallyvox::screen
