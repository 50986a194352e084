// The tone timer on Windows: a thread that ticks at 1193182/2048 Hz against
// absolute deadlines on the monotonic clock while tones are queued, and
// sleeps without waking while none are (from its making to the first tone
// too). The system timer's resolution is raised to 1 ms while it ticks, so a
// wait for a deadline ends within a millisecond of it rather than a 15.6 ms
// scheduler tick later.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

// The time from the start of ticking to the n-th tick, exact to the nanosecond
// below: n x 2048 / 1193182 seconds.
std::int64_t tickOffsetNs(std::int64_t tick);

class WindowsToneTimer final : public ToneTimer {
public:
    WindowsToneTimer();
    ~WindowsToneTimer() override;
    WindowsToneTimer(const WindowsToneTimer&) = delete;
    WindowsToneTimer& operator=(const WindowsToneTimer&) = delete;

    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }
    void start(TimerClient& client) override;
    void stop() override;
    void waitUntil(const std::function<bool()>& ready) override;

private:
    void run();

    std::mutex mutex_;
    std::condition_variable ticked_;  // the program thread waits on it
    std::condition_variable wake_;    // the timer thread waits on it
    TimerClient* client_ = nullptr;   // set while ticking
    std::int64_t startedNs_ = 0;      // the n-th tick is due at startedNs_ + tickOffsetNs(n)
    std::uint64_t runNumber_ = 0;     // raised by every start and stop
    bool quit_ = false;
    std::thread thread_;              // declared last: started once the rest stands
};

}  // namespace tallyvox::platform::windows
