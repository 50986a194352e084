/*
 * Stamps a tone change with the current tick's deadline, or the monotonic clock's time when there
 * is none.
 */
#include "platform/windows/sound/tone_change_time.hpp"

namespace tallyvox::platform::windows {

std::int64_t toneChangeTimeNs() {
    const auto deadlineNs = sound::currentTickDeadlineNs();
    return deadlineNs ? *deadlineNs : monotonicNowNs();
}

}  // namespace tallyvox::platform::windows
