// Helpers for the tests that run on the real monotonic clock.
#pragma once

#include <time.h>

#include <cstdint>
#include <functional>

#include "platform/posix/sound/posix_tone_timer.hpp"

namespace tallyvox::platform::posix::testing {

inline constexpr std::int64_t kMsNs = 1'000'000;
// How late the timer may wake on a quiet machine and still count as on time.
inline constexpr std::int64_t kOnTimeNs = 3 * kMsNs;
// A busy machine can hold any thread up for a while: a timing check is
// repeated this many times and passes when one attempt is on time. What
// must hold on every attempt (nothing early, the stamps exact) is checked on each.
inline constexpr int kTimingAttempts = 4;

inline bool onSomeAttempt(const std::function<bool()>& attemptIsOnTime) {
    for (int attempt = 0; attempt < kTimingAttempts; ++attempt) {
        if (attemptIsOnTime()) return true;
    }
    return false;
}

inline std::int64_t threadCpuNs() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return std::int64_t(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
}

inline double periodsToMs(std::int64_t periods) { return double(tickOffsetNs(periods)) / kMsNs; }

}  // namespace tallyvox::platform::posix::testing
