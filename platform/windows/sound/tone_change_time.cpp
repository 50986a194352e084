#include "platform/windows/sound/tone_change_time.hpp"

#include <chrono>

namespace tallyvox::platform::windows {

std::int64_t monotonicNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t toneChangeTimeNs() {
    const auto deadlineNs = sound::currentTickDeadlineNs();
    return deadlineNs ? *deadlineNs : monotonicNowNs();
}

}  // namespace tallyvox::platform::windows
