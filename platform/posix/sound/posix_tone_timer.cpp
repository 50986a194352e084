/*
 * Gives the inherited ticking timer its three system parts: the nanosecond clock, the conversion
 * of a stamp to a steady time point, and the thread starter.
 */
#include "platform/posix/sound/posix_tone_timer.hpp"

#include <functional>
#include <thread>
#include <utility>

#include "platform/posix/process/monotonic_clock.hpp"
#include "platform/posix/process/signal_free_thread.hpp"
#include "platform/posix/sound/tone_change_time.hpp"

namespace tallyvox::platform::posix {
namespace {

// The body is moved on, so its captured state is not copied on the way.
std::thread startTimerThread(std::function<void()> body) { return startSignalFreeThread(std::move(body)); }

}  // namespace

// The stamps and the deadlines are both on process/monotonic_clock.hpp's clock.
PosixToneTimer::PosixToneTimer()
    : TickingToneTimer(sound::TimerSystemParts{
          .nowNs = monotonicNowNs, .steadyTimePointAt = steadyTimePointAt, .startThread = startTimerThread}) {}

}  // namespace tallyvox::platform::posix
