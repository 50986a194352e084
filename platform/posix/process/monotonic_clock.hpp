// The one reader of the monotonic clock (CLOCK_MONOTONIC) on POSIX: the run's
// pacing (and its sleeps), the tones' stamps, the keyboard's waits, the
// terminal's wait for its answers, the printers' deadlines and the bounds of
// the signal path's cancel all read it here, and the deadlines hold its
// numbers. clock_gettime may be called from a signal handler, so the signal
// path reads the same clock as everything else.
#pragma once

#include <time.h>

#include <cerrno>
#include <chrono>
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

// Sleeps until that moment of the clock; a signal does not end the sleep early.
inline void sleepUntilMonotonicNs(std::int64_t deadlineNs) {
    const timespec deadline{time_t(deadlineNs / 1'000'000'000), long(deadlineNs % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

// A moment of this clock as a std::chrono::steady_clock time point, for the
// waits that take one (condition_variable::wait_until). The two are one clock:
// libstdc++'s steady_clock on Linux is CLOCK_MONOTONIC read with clock_gettime,
// its time since epoch that clock's own count, and its timed waits wait on
// CLOCK_MONOTONIC too, so the time point names the same moment.
inline std::chrono::steady_clock::time_point steadyTimePointAt(std::int64_t monotonicNs) {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(monotonicNs));
}

}  // namespace tallyvox::platform::posix
