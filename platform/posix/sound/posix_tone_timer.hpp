// The tone timer on POSIX: the ticking timer both platforms run
// (platform/sound/ticking_tone_timer.hpp) on CLOCK_MONOTONIC, its thread
// made to take no asynchronous signals.
#pragma once

#include "platform/sound/ticking_tone_timer.hpp"

namespace tallyvox::platform::posix {

using sound::tickOffsetNs;

class PosixToneTimer final : public sound::TickingToneTimer {
public:
    PosixToneTimer();
};

}  // namespace tallyvox::platform::posix
