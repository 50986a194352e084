// Which tick of the tone timer this thread is in. A change of the speaker made
// in a tick belongs to that tick's deadline, not to the moment the timer
// thread happened to wake up, so the sound card can place it to the sample.
// Plain C++: each platform reads its own monotonic clock outside a tick.
#pragma once

#include <cstdint>
#include <optional>

namespace tallyvox::platform::sound {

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

// The deadline of the tick this thread is in, or nothing outside a tick.
std::optional<std::int64_t> currentTickDeadlineNs();

}  // namespace tallyvox::platform::sound
