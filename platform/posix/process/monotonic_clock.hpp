// The one reader of the monotonic clock (CLOCK_MONOTONIC) on POSIX: the run's
// pacing, the tones' stamps and the bounds of the signal path's cancel all
// read it here. clock_gettime may be called from a signal handler, so the
// signal path reads the same clock as everything else.
// (std::chrono::steady_clock, which the deadlines of the printer and the
// terminal hold as time points, reads this same clock in libstdc++.)
#pragma once

#include <time.h>

#include <cstdint>

namespace tallyvox::platform::posix {

// Nanoseconds from an arbitrary origin, the same for every thread of the run.
inline std::int64_t monotonicNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The same clock in whole milliseconds.
inline std::int64_t monotonicNowMs() { return monotonicNowNs() / 1'000'000; }

}  // namespace tallyvox::platform::posix
