/*
 * Stamps speaker changes in monotonic nanoseconds.
 */
#include "platform/posix/sound/tone_change_time.hpp"

#include <time.h>

namespace tallyvox::platform::posix {

std::int64_t monotonicNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying: 3 s and 5 ns give 3000000005, past 32 bits.
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t toneChangeTimeNs() {
    const auto deadlineNs = sound::currentTickDeadlineNs();
    // Work running late within a tick still gets that tick's deadline.
    return deadlineNs ? *deadlineNs : monotonicNowNs();
}

}  // namespace tallyvox::platform::posix
