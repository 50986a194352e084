/*
 * Gives the local wall-clock time, and a separate monotonic clock whose readings and sleep
 * deadlines share one origin, so a deadline can be a reading plus an interval.
 */
#include "platform/posix/process/posix_clock.hpp"

#include <ctime>

#include "platform/posix/process/monotonic_clock.hpp"

namespace tallyvox::platform::posix {

LocalTime PosixClock::localTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0; 987,654,321 ns becomes 98 hundredths.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,     int(now.tv_nsec / 10'000'000)};
}

std::int64_t PosixClock::monotonicNs() { return monotonicNowNs(); }

void PosixClock::sleepUntilNs(std::int64_t deadlineNs) { sleepUntilMonotonicNs(deadlineNs); }

}  // namespace tallyvox::platform::posix
