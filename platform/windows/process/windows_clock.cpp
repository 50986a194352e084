/*
 * Gives the local time from Windows, and reads and waits on the shared monotonic clock, so that
 * deadlines and readings have the same origin.
 */
#include "platform/windows/process/windows_clock.hpp"

#include <windows.h>

#include <thread>

#include "platform/windows/process/monotonic_clock.hpp"

namespace tallyvox::platform::windows {

LocalTime WindowsClock::localTime() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // Milliseconds become hundredths, rounded down: 987 gives 98.
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

std::int64_t WindowsClock::monotonicNs() { return monotonicNowNs(); }

void WindowsClock::sleepUntilNs(std::int64_t deadlineNs) {
    std::this_thread::sleep_until(steadyTimePointAt(deadlineNs));
}

}  // namespace tallyvox::platform::windows
