/*
 * Implements the platform's Clock; a deadline for sleepUntilNs is counted on the scale of
 * monotonicNs.
 */
#pragma once

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

class PosixClock : public Clock {
public:
    LocalTime localTime() override;
    std::int64_t monotonicNs() override;
    void sleepUntilNs(std::int64_t deadlineNs) override;
};

}  // namespace tallyvox::platform::posix
