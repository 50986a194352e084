// The simulated platform with a steady clock that moves virtual time on by a
// step at every reading: a program that reads the clock more or less often,
// or presents a frame at another reading, shows it in its frames and times.
#pragma once

#include <cstdint>

#include "platform/sim/sim_platform.hpp"

namespace tallyvox::testing {

class SteppingClock : public platform::Clock {
public:
    SteppingClock(platform::sim::VirtualTime& time, platform::Clock& wall, std::int64_t stepNs)
        : time_(time), wall_(wall), stepNs_(stepNs) {}
    platform::LocalTime localTime() override { return wall_.localTime(); }
    std::int64_t monotonicNs() override {
        ++readings;
        time_.advanceTo(time_.nowNs() + stepNs_);
        return time_.nowNs();
    }
    void sleepUntilNs(std::int64_t deadlineNs) override {
        if (deadlineNs > time_.nowNs()) time_.advanceTo(deadlineNs);
    }

    std::int64_t readings = 0;

private:
    platform::sim::VirtualTime& time_;
    platform::Clock& wall_;
    std::int64_t stepNs_;
};

struct SteppingClockSim : platform::sim::SimPlatform {
    explicit SteppingClockSim(std::int64_t stepNs) : stepping(time, clock_, stepNs) {}
    platform::Clock& clock() override { return stepping; }
    SteppingClock stepping;
};

}  // namespace tallyvox::testing
