// The moment a change of the speaker stands for: the deadline of the tone
// timer's tick it is made in (platform/sound/tick_time.hpp), or now on the
// monotonic clock of process/monotonic_clock.hpp outside a tick.
#pragma once

#include <cstdint>

#include "platform/sound/tick_time.hpp"
#include "platform/windows/process/monotonic_clock.hpp"

namespace tallyvox::platform::windows {

using sound::TickTimeScope;

// The deadline of the tick this thread is in, or now outside a tick.
std::int64_t toneChangeTimeNs();

}  // namespace tallyvox::platform::windows
