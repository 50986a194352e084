#include "platform/windows/sound/tone_change_time.hpp"

#include <chrono>

namespace tallyvox::platform::windows {
namespace {

constexpr std::int64_t kOutsideTick = -1;
thread_local std::int64_t tickDeadlineNs = kOutsideTick;

}  // namespace

std::int64_t monotonicNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TickTimeScope::TickTimeScope(std::int64_t deadlineNs) : outerNs_(tickDeadlineNs) { tickDeadlineNs = deadlineNs; }

TickTimeScope::~TickTimeScope() { tickDeadlineNs = outerNs_; }

std::int64_t toneChangeTimeNs() { return tickDeadlineNs == kOutsideTick ? monotonicNowNs() : tickDeadlineNs; }

}  // namespace tallyvox::platform::windows
