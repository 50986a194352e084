// The moment a change of the speaker stands for: the deadline of the tone
// timer's tick it is made in (platform/sound/tick_time.hpp), or now on the
// monotonic clock outside a tick.
#pragma once

#include <cstdint>

#include "platform/posix/process/monotonic_clock.hpp"
#include "platform/sound/tick_time.hpp"

namespace tallyvox::platform::posix {

using sound::TickTimeScope;

// The deadline of the tick this thread is in, or now outside a tick.
std::int64_t toneChangeTimeNs();

}  // namespace tallyvox::platform::posix
