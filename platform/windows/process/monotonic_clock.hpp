// The one reader of the monotonic clock on Windows: the run's pacing, the
// tones' stamps and the sound thread's limits all read it here, and the
// deadlines hold its numbers. It is std::chrono::steady_clock, which the C++
// library of our MinGW build runs on the performance counter
// (QueryPerformanceCounter, through winpthreads' clock_gettime).
#pragma once

#include <chrono>
#include <cstdint>

namespace tallyvox::platform::windows {

// Nanoseconds from an arbitrary origin, the same for every thread of the run.
inline std::int64_t monotonicNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A moment of this clock as a steady_clock time point, for the waits that
// take one (sleep_until, condition_variable::wait_until). The reader is
// steady_clock itself, so the time point names the same moment by making.
inline std::chrono::steady_clock::time_point steadyTimePointAt(std::int64_t monotonicNs) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(monotonicNs)));
}

}  // namespace tallyvox::platform::windows
