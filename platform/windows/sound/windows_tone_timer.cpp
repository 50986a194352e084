/*
 * Hands the shared ticking timer its Windows parts: a clock, a thread starter, and a pair of calls
 * that raise and restore the system timer's resolution.
 */
#include "platform/windows/sound/windows_tone_timer.hpp"

#include <windows.h>
#include <mmsystem.h>

#include <functional>
#include <thread>
#include <utility>

#include "platform/windows/process/monotonic_clock.hpp"

namespace tallyvox::platform::windows {
namespace {

// timeEndPeriod must be given the same period as the timeBeginPeriod it undoes, so both take it
// from here.
constexpr UINT kTimerResolutionMs = 1;

// The returned thread is joinable: its holder must join or detach it before destroying it, or
// std::terminate ends the process.
std::thread startTimerThread(std::function<void()> body) { return std::thread(std::move(body)); }

// The system timer at 1 ms while tones sound, as it was otherwise.
bool raiseTimerResolution() { return ::timeBeginPeriod(kTimerResolutionMs) == TIMERR_NOERROR; }
void restoreTimerResolution() { ::timeEndPeriod(kTimerResolutionMs); }

}  // namespace

// The parts are free functions without captured state, so none depends on this object's lifetime.
WindowsToneTimer::WindowsToneTimer()
    : TickingToneTimer(sound::TimerSystemParts{.nowNs = monotonicNowNs,
                                               .steadyTimePointAt = steadyTimePointAt,
                                               .startThread = startTimerThread,
                                               .beginTicking = raiseTimerResolution,
                                               .endTicking = restoreTimerResolution}) {}

}  // namespace tallyvox::platform::windows
