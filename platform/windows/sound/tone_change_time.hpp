// The moment a change of the speaker stands for. A change made in a tick of
// the tone timer belongs to that tick's deadline, not to the moment the timer
// thread happened to wake up, so the sound card can place it to the sample.
// (The POSIX room has its own: each stands on its own system's clock.)
#pragma once

#include <cstdint>

namespace tallyvox::platform::windows {

// The monotonic clock (the performance counter, through steady_clock), in nanoseconds.
std::int64_t monotonicNowNs();

// While it lives, changes made on this thread belong to the tick due at deadlineNs.
class TickTimeScope {
public:
    explicit TickTimeScope(std::int64_t deadlineNs);
    ~TickTimeScope();
    TickTimeScope(const TickTimeScope&) = delete;
    TickTimeScope& operator=(const TickTimeScope&) = delete;

private:
    std::int64_t outerNs_;
};

// The deadline of the tick this thread is in, or now outside a tick.
std::int64_t toneChangeTimeNs();

}  // namespace tallyvox::platform::windows
