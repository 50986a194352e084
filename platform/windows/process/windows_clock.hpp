// The system's local time, and the monotonic clock for pacing (process/monotonic_clock.hpp).
#pragma once

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

class WindowsClock : public Clock {
public:
    LocalTime localTime() override;
    std::int64_t monotonicNs() override;
    void sleepUntilNs(std::int64_t deadlineNs) override;
};

}  // namespace tallyvox::platform::windows
