/*
 * A deadline kept per thread, set and put back by scopes, stands in for the clock while a scope is
 * open.
 */
#include "platform/posix/sound/tone_change_time.hpp"

#include <time.h>

namespace tallyvox::platform::posix {
namespace {

// A scope given -1 itself would leave the clock in use.
constexpr std::int64_t kOutsideTick = -1;
thread_local std::int64_t tickDeadlineNs = kOutsideTick;

}  // namespace

std::int64_t monotonicNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

TickTimeScope::TickTimeScope(std::int64_t deadlineNs) : outerNs_(tickDeadlineNs) {
    tickDeadlineNs = deadlineNs;
}

// Putting back the outer value, not kOutsideTick, lets scopes nest.
TickTimeScope::~TickTimeScope() { tickDeadlineNs = outerNs_; }

std::int64_t toneChangeTimeNs() {
    return tickDeadlineNs == kOutsideTick ? monotonicNowNs() : tickDeadlineNs;
}

}  // namespace tallyvox::platform::posix
