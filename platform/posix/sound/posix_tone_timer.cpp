#include "platform/posix/sound/posix_tone_timer.hpp"

#include <functional>
#include <thread>
#include <utility>

#include "platform/posix/process/signal_free_thread.hpp"
#include "platform/posix/sound/tone_change_time.hpp"

namespace tallyvox::platform::posix {
namespace {

std::thread startTimerThread(std::function<void()> body) { return startSignalFreeThread(std::move(body)); }

}  // namespace

// steady_clock is CLOCK_MONOTONIC, so the stamps and the deadlines share a clock.
PosixToneTimer::PosixToneTimer()
    : TickingToneTimer(sound::TimerSystemParts{.nowNs = monotonicNowNs, .startThread = startTimerThread}) {}

}  // namespace tallyvox::platform::posix
