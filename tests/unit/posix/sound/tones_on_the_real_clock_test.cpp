// The console's tone engine driven by the POSIX tone timer, on the real clock.
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <vector>

#include "platform/posix/sound/posix_tone_timer.hpp"
#include "platform/posix/sound/tone_change_time.hpp"
#include "platform/sim/sim_platform.hpp"
#include "unit/posix/real_clock.hpp"
#include "screen/text_console.hpp"
#include "screen/tone_engine.hpp"

namespace tallyvox::platform::posix {
namespace {

using namespace testing;

constexpr std::array kStartToneHz = {8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 900, 800, 700, 600};
constexpr float kStartToneTicks = 0.3f;  // 10 periods

// Notes every change with the moment it stands for and the moment it was made.
class RecordingSpeaker : public Speaker {
public:
    struct Change {
        std::uint16_t divisor;  // 0: silence
        std::int64_t stampNs, madeNs;
    };
    void sound(std::uint16_t divisor) override { note(divisor); }
    void silence() override { note(0); }
    std::vector<Change> changes() {
        std::lock_guard guard(mutex_);
        return changes_;
    }

private:
    void note(std::uint16_t divisor) {
        std::lock_guard guard(mutex_);
        changes_.push_back(Change{divisor, toneChangeTimeNs(), monotonicNowNs()});
    }
    std::mutex mutex_;
    std::vector<Change> changes_;
};

TEST(TonesOnTheRealClock, TwelveStartTonesTake120PeriodsAndEachWaitEndsWithOnePeriodLeft) {
    EXPECT_TRUE(onSomeAttempt([] {
        PosixToneTimer timer;
        RecordingSpeaker speaker;
        screen::ToneEngine engine(timer, speaker);
        std::vector<std::int64_t> returnedNs;
        for (const int hz : kStartToneHz) {
            engine.play(hz, kStartToneTicks);
            returnedNs.push_back(monotonicNowNs());
        }
        engine.waitUntilSilent();
        const std::int64_t silentNs = monotonicNowNs();

        const auto changes = speaker.changes();
        // A call held up past the last period of the tone before it lets the
        // tone end into silence, a change more: on a busy machine that run is played again.
        if (changes.size() != kStartToneHz.size() + 1) return false;
        const std::int64_t firstNs = changes[0].stampNs;
        // The first tone is stamped on the program thread just before the timer
        // reads its start: a thread held up between the two reads (a busy
        // machine, a sanitizer) shifts every later tick alike; that run is played again.
        const double firstGapMs = double(changes[1].stampNs - firstNs) / kMsNs - periodsToMs(10);
        if (firstGapMs > 0.05) return false;
        bool onTime = true;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const bool last = i == kStartToneHz.size();
            EXPECT_EQ(changes[i].divisor, last ? 0 : screen::toneDivisor(kStartToneHz[i])) << i;
            // Each tone starts on the tick that ended the one before: no gap, no drift.
            EXPECT_NEAR(double(changes[i].stampNs - firstNs) / kMsNs, periodsToMs(std::int64_t(10 * i)), 0.05) << i;
            EXPECT_GE(changes[i].madeNs, changes[i].stampNs) << i;
            onTime = onTime && changes[i].madeNs - changes[i].stampNs < kOnTimeNs;
        }
        // The k-th call waited until the tone before it had one period left (tick 10k - 1).
        for (std::size_t k = 1; k < kStartToneHz.size(); ++k) {
            const std::int64_t onePeriodLeftNs = firstNs + tickOffsetNs(std::int64_t(10 * k - 1));
            EXPECT_GE(returnedNs[k], onePeriodLeftNs - 100'000) << "call " << k << " did not wait";
            onTime = onTime && returnedNs[k] - onePeriodLeftNs < kOnTimeNs;
        }
        // The wait ends once the silence after the last tone has come, never before it.
        const std::int64_t silenceNs = changes.back().stampNs;
        EXPECT_GE(silentNs, silenceNs);
        return onTime && silentNs - silenceNs < kOnTimeNs;
    }));
}

TEST(TonesOnTheRealClock, StopCutsTheSoundingToneAtOnce) {
    PosixToneTimer timer;
    RecordingSpeaker speaker;
    screen::ToneEngine engine(timer, speaker);
    engine.play(500, 0.9f);  // 30 periods
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::int64_t stopNs = monotonicNowNs();
    engine.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // past the tone's own end
    const auto changes = speaker.changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].divisor, 0);
    EXPECT_GE(changes[1].stampNs, stopNs);
    EXPECT_LT(changes[1].stampNs - stopNs, kOnTimeNs);
}

// The simulated platform with the POSIX tone timer, and a display that notes
// when the bell rang.
class PlatformWithRealTimer : public Platform {
public:
    Display& display() override { return bell_; }
    Keyboard& keyboard() override { return sim_.keyboard(); }
    StandardStreams& streams() override { return sim_.streams(); }
    Clock& clock() override { return sim_.clock(); }
    Files& files() override { return sim_.files(); }
    Printer& printer() override { return sim_.printer(); }
    Speaker& speaker() override { return speaker_; }
    ToneTimer& toneTimer() override { return timer_; }

    struct BellDisplay : Display {
        void present(const Frame&) override {}
        void ringBell() override { rangNs.push_back(monotonicNowNs()); }
        std::vector<std::int64_t> rangNs;
    } bell_;
    RecordingSpeaker speaker_;

private:
    sim::SimPlatform sim_;
    PosixToneTimer timer_;
};

TEST(TonesOnTheRealClock, TheBeepWaitsForTheSoundingToneToEnd) {
    EXPECT_TRUE(onSomeAttempt([] {
        PlatformWithRealTimer platform;
        screen::TextConsole console(platform, {});
        console.playTone(500, 0.5f);  // 16 periods
        console.writeText("\x07");
        const auto changes = platform.speaker_.changes();
        EXPECT_EQ(changes.size(), 2u);
        EXPECT_EQ(platform.bell_.rangNs.size(), 1u);
        if (changes.size() != 2 || platform.bell_.rangNs.size() != 1) return false;
        const std::int64_t endedNs = changes[1].stampNs;
        EXPECT_NEAR(double(endedNs - changes[0].stampNs) / kMsNs, periodsToMs(16), 0.05) << "the tone's own length";
        EXPECT_GE(platform.bell_.rangNs[0], endedNs) << "the bell rang over the tone";
        return platform.bell_.rangNs[0] - endedNs < kOnTimeNs;
    }));
}

}  // namespace
}  // namespace tallyvox::platform::posix
