#include "platform/windows/process/windows_clock.hpp"

#include <windows.h>

#include <chrono>
#include <thread>

namespace tallyvox::platform::windows {

LocalTime WindowsClock::localTime() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

std::int64_t WindowsClock::monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void WindowsClock::sleepUntilNs(std::int64_t deadlineNs) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadlineNs)));
}

}  // namespace tallyvox::platform::windows
