// The tone timer on Windows: the ticking timer both platforms run
// (platform/sound/ticking_tone_timer.hpp) on the clock of
// process/monotonic_clock.hpp. The system timer's resolution is raised to
// 1 ms while it ticks, so a wait for a deadline ends within a millisecond of
// it rather than a 15.6 ms scheduler tick later.
#pragma once

#include "platform/sound/ticking_tone_timer.hpp"

namespace tallyvox::platform::windows {

using sound::tickOffsetNs;

class WindowsToneTimer final : public sound::TickingToneTimer {
public:
    WindowsToneTimer();
};

}  // namespace tallyvox::platform::windows
