/*
 * Keeps one tick deadline per thread, which scopes set and put back in reverse order.
 */
#include "platform/sound/tick_time.hpp"

namespace tallyvox::platform::sound {
namespace {

// A scope opened with deadline -1 would read as outside a tick.
constexpr std::int64_t kOutsideTick = -1;
thread_local std::int64_t tickDeadlineNs = kOutsideTick;

}  // namespace

TickTimeScope::TickTimeScope(std::int64_t deadlineNs) : outerNs_(tickDeadlineNs) { tickDeadlineNs = deadlineNs; }

TickTimeScope::~TickTimeScope() { tickDeadlineNs = outerNs_; }

std::optional<std::int64_t> currentTickDeadlineNs() {
    if (tickDeadlineNs == kOutsideTick) return std::nullopt;
    return tickDeadlineNs;
}

}  // namespace tallyvox::platform::sound
