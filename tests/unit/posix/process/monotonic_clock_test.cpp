#include "platform/posix/process/monotonic_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tallyvox::platform::posix {
namespace {

// The deadlines hold the reader's nanoseconds and are waited for as steady_clock
// time points: a moment read between two readings of steady_clock must fall
// between them once turned into a time point. On another clock (another origin,
// or a clock that counts a suspend) it falls outside by the difference.
TEST(MonotonicClock, ItsMomentsAreSteadyClockTimePointsOfTheSameMoment) {
    for (int round = 0; round < 1000; ++round) {
        const auto before = std::chrono::steady_clock::now();
        const std::int64_t nowNs = monotonicNowNs();
        const auto after = std::chrono::steady_clock::now();
        const auto asTimePoint = steadyTimePointAt(nowNs);
        ASSERT_LE(before, asTimePoint) << "round " << round << ": " << nowNs << " ns";
        ASSERT_LE(asTimePoint, after) << "round " << round << ": " << nowNs << " ns";
    }
}

TEST(MonotonicClock, ItsMillisecondsAreItsNanosecondsCutToTheMillisecond) {
    const std::int64_t beforeNs = monotonicNowNs();
    const std::int64_t nowMs = monotonicNowMs();
    const std::int64_t afterNs = monotonicNowNs();
    EXPECT_LE(beforeNs / 1'000'000, nowMs);
    EXPECT_LE(nowMs, afterNs / 1'000'000);
}

}  // namespace
}  // namespace tallyvox::platform::posix
