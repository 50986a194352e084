// The Windows tone timer on the real clock: its ticks on absolute deadlines,
// the changes of a tick stamped with the tick's deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/windows/sound/tone_change_time.hpp"
#include "platform/windows/sound/windows_tone_timer.hpp"

namespace tallyvox::platform::windows {
namespace {

TEST(SoundToneTimer, TickOffsetsAreExactForAnyRunLength) {
    EXPECT_EQ(tickOffsetNs(0), 0);
    EXPECT_EQ(tickOffsetNs(1), 2048LL * 1'000'000'000 / kTimerClockHz);
    EXPECT_EQ(tickOffsetNs(kTimerClockHz), 2048LL * 1'000'000'000);
    EXPECT_EQ(tickOffsetNs(10LL * kTimerClockHz + 1), 10LL * 2048 * 1'000'000'000 + tickOffsetNs(1));
}

// Counts its ticks and notes the stamp a change made in each would get.
class CountingClient : public TimerClient {
public:
    explicit CountingClient(int ticks) : ticksWanted_(ticks) {}
    bool onTimerTick() override {
        stampsNs.push_back(toneChangeTimeNs());
        madeNs.push_back(monotonicNowNs());
        return int(stampsNs.size()) < ticksWanted_;
    }
    std::vector<std::int64_t> stampsNs, madeNs;

private:
    int ticksWanted_;
};

TEST(SoundToneTimer, TicksFallOnTheirDeadlinesAndEndWhenTheClientHasNoMore) {
    WindowsToneTimer timer;
    CountingClient client(120);
    timer.lock();
    const std::int64_t startNs = monotonicNowNs();
    timer.start(client);
    timer.waitUntil([&] { return client.stampsNs.size() == 120; });
    timer.unlock();
    ASSERT_EQ(client.stampsNs.size(), 120u);
    for (std::size_t i = 0; i < client.stampsNs.size(); ++i) {
        SCOPED_TRACE(i);
        // Stamped with the deadline, never made before it.
        EXPECT_NEAR(double(client.stampsNs[i] - startNs), double(tickOffsetNs(std::int64_t(i) + 1)), 1e6);
        EXPECT_GE(client.madeNs[i], client.stampsNs[i]);
    }
    // Outside a tick a change is stamped now.
    const std::int64_t before = monotonicNowNs();
    EXPECT_GE(toneChangeTimeNs(), before);
}

TEST(SoundToneTimer, StopEndsTheTicksAtOnce) {
    WindowsToneTimer timer;
    CountingClient client(1000);
    timer.lock();
    timer.start(client);
    timer.waitUntil([&] { return client.stampsNs.size() >= 5; });
    timer.stop();
    const std::size_t ticked = client.stampsNs.size();
    timer.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    timer.lock();
    EXPECT_EQ(client.stampsNs.size(), ticked);
    timer.unlock();
}

}  // namespace
}  // namespace tallyvox::platform::windows
