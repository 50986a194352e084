/*
 * Runs the tone timer against the real clock with a client that records, for each tick, its stamp
 * and the moment it was seen. The stamps are checked exactly, because they are computed from the
 * tick count and not from when a thread woke. How late the last tick arrived depends on the
 * machine's load, so that result is returned as a bool for onSomeAttempt to judge. The timer
 * itself is the lock: the tests hold it to start, stop and wait, and to read the client's records.
 */
#include "platform/posix/sound/posix_tone_timer.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/posix/sound/tone_change_time.hpp"
#include "unit/posix/real_clock.hpp"

namespace tallyvox::platform::posix {
namespace {

using namespace testing;

TEST(TickOffset, IsTheTickCountTimesTheExactPeriod) {
    struct Case {
        std::int64_t tick;
        std::int64_t offsetNs;
    };
    // Adding up a rounded period would drift: 120 times 1'716'418 is 205'970'160, which is 94 ns
    // short of the row for 120 ticks. In the last row, tick times 2048 times 1e9 is about 2e23,
    // far past the 9.2e18 a signed 64-bit integer holds, although the result fits.
    const Case cases[] = {
        {0, 0},
        {1, 1'716'418},                   // 2048 / 1193182 s
        {10, 17'164'187},                 // a start tone
        {120, 205'970'254},               // the twelve start tones
        {1193182, 2'048'000'000'000},     // exactly 2048 s
        {1193183, 2'048'001'716'418},
        {100'000'000'000, 171'641'878'606'951'831},  // no overflow in a very long run
    };
    for (const Case& c : cases) EXPECT_EQ(tickOffsetNs(c.tick), c.offsetNs) << c.tick;
}

// Ticks a given number of times, noting the stamp and the moment of each.
class CountingClient : public TimerClient {
public:
    // Needs at least one tick: starting from 0, the first tick would make ticksLeft_ -1 and
    // waitForTicks, which looks for exactly 0, would miss it.
    explicit CountingClient(int ticks, std::function<void(int)> duringTick = {})
        : ticksLeft_(ticks), duringTick_(std::move(duringTick)) {}
    bool onTimerTick() override {
        stampsNs.push_back(toneChangeTimeNs());
        seenNs.push_back(monotonicNowNs());
        // Runs after the records are made, so the tick number counts from 1 and a slow callback
        // does not change its own tick's seenNs.
        if (duringTick_) duringTick_(int(stampsNs.size()));
        // True asks for another tick; the last one returns false, which has to end the ticking
        // without a stop().
        return --ticksLeft_ > 0;
    }
    int ticksLeft() const { return ticksLeft_; }
    std::vector<std::int64_t> stampsNs, seenNs;

private:
    int ticksLeft_;
    std::function<void(int)> duringTick_;
};

struct Started {
    std::int64_t beforeNs, afterNs;
};

// The two clock readings bracket start(), so the moment the timer counts from must lie between
// them. The first stamp is then known to within that gap.
Started startUnderLock(PosixToneTimer& timer, TimerClient& client) {
    std::lock_guard held(timer);
    const std::int64_t beforeNs = monotonicNowNs();
    timer.start(client);
    return Started{beforeNs, monotonicNowNs()};
}

void waitForTicks(PosixToneTimer& timer, const CountingClient& client) {
    std::unique_lock held(timer);
    timer.waitUntil([&] { return client.ticksLeft() == 0; });
}

// Checks what must hold on every run; tells whether the last tick came on time.
bool checkTicks(const CountingClient& client, const Started& started, int ticks) {
    EXPECT_EQ(int(client.stampsNs.size()), ticks);
    // The checks below index the records up to ticks - 1, so a wrong count must leave here.
    if (int(client.stampsNs.size()) != ticks) return false;
    // The first tick one period after the start, the n-th n periods after it.
    EXPECT_GE(client.stampsNs[0], started.beforeNs + tickOffsetNs(1));
    EXPECT_LE(client.stampsNs[0], started.afterNs + tickOffsetNs(1));
    for (int n = 1; n <= ticks; ++n) {
        // Subtracting the first stamp cancels the unknown start time, so this can be exact: for n
        // = 10 it is 17'164'187 - 1'716'418 = 15'447'769 ns.
        EXPECT_EQ(client.stampsNs[n - 1] - client.stampsNs[0], tickOffsetNs(n) - tickOffsetNs(1)) << n;
        EXPECT_GE(client.seenNs[n - 1], client.stampsNs[n - 1]) << "tick " << n << " came early";
    }
    // Only the last tick is judged for lateness, so a delay in the middle is accepted if the timer
    // has caught up by the end.
    return client.seenNs.back() - client.stampsNs.back() < kOnTimeNs;
}

TEST(PosixToneTimer, TicksAtAbsoluteDeadlinesAndStopsWhenTheClientIsDone) {
    EXPECT_TRUE(onSomeAttempt([] {
        PosixToneTimer timer;
        CountingClient client(120);
        const Started started = startUnderLock(timer, client);
        waitForTicks(timer, client);
        // Ten milliseconds is more than five periods, time enough for unwanted ticks to show in
        // the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard held(timer);
        EXPECT_EQ(client.stampsNs.size(), 120u) << "ticked on after the client was done";
        return checkTicks(client, started, 120);
    }));
}

TEST(PosixToneTimer, ALateTickDoesNotDelayTheTicksAfterIt) {
    EXPECT_TRUE(onSomeAttempt([] {
        PosixToneTimer timer;
        // Tick 5 holds the timer up for more than three periods.
        CountingClient client(30, [](int tick) {
            // 6 ms is about 3.5 periods, so ticks 6, 7 and 8 fall due during the sleep. They must
            // still carry their own deadlines as stamps, and tick 30, some 43 ms after tick 5,
            // must be on time again.
            if (tick == 5) std::this_thread::sleep_for(std::chrono::microseconds(6000));
        });
        const Started started = startUnderLock(timer, client);
        waitForTicks(timer, client);
        std::lock_guard held(timer);
        return checkTicks(client, started, 30);
    }));
}

TEST(PosixToneTimer, StopEndsTheTicksAtOnceAndAStartBeginsAfresh) {
    PosixToneTimer timer;
    CountingClient client(1000);
    startUnderLock(timer, client);
    {
        std::unique_lock held(timer);
        timer.waitUntil([&] { return client.stampsNs.size() >= 5; });
        // Stopped under the same lock that the wait was made with; the exact count of 5 below
        // relies on no tick coming in between.
        timer.stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard held(timer);
        EXPECT_EQ(client.stampsNs.size(), 5u);
    }
    CountingClient again(3);
    const Started restarted = startUnderLock(timer, again);
    waitForTicks(timer, again);
    std::lock_guard held(timer);
    // The result is ignored, as lateness does not matter here. The stamps must count from the
    // second start and not carry on from the first.
    checkTicks(again, restarted, 3);
}

TEST(PosixToneTimer, TheProgramThreadWaitsWithoutSpinning) {
    EXPECT_TRUE(onSomeAttempt([] {
        PosixToneTimer timer;
        CountingClient client(120);
        startUnderLock(timer, client);
        const std::int64_t cpuBeforeNs = threadCpuNs();
        waitForTicks(timer, client);
        const std::int64_t returnedNs = monotonicNowNs();
        const std::int64_t cpuUsedNs = threadCpuNs() - cpuBeforeNs;
        // 206 ms of waiting: a spinning wait would use all of it.
        EXPECT_LT(cpuUsedNs, 20 * kMsNs);
        std::lock_guard held(timer);
        // The wait must also end promptly: this measures from the last tick's deadline to the
        // program thread's return.
        return returnedNs - client.stampsNs.back() < kOnTimeNs;
    }));
}

TEST(PosixToneTimer, ChangesOutsideATickAreStampedNow) {
    const std::int64_t beforeNs = monotonicNowNs();
    const std::int64_t stampNs = toneChangeTimeNs();
    EXPECT_GE(stampNs, beforeNs);
    EXPECT_LE(stampNs, monotonicNowNs());
    {
        TickTimeScope inTick(42);
        EXPECT_EQ(toneChangeTimeNs(), 42);
    }
    // Would fail if the 42 outlived its scope, since the clock's earlier reading is far larger.
    EXPECT_GE(toneChangeTimeNs(), stampNs);
}

}  // namespace
}  // namespace tallyvox::platform::posix
