// The tone timer both platforms run: a thread that ticks at 1193182/2048 Hz
// against absolute deadlines on the monotonic clock while tones are queued,
// and sleeps without waking while none are (from its making to the first tone
// too). Plain C++: the system's parts (its clock, how its helper threads are
// made, what it sets while ticking) come in as TimerSystemParts.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/platform.hpp"

namespace tallyvox::platform::sound {

// The time from the start of ticking to the n-th tick, exact to the nanosecond
// below: n x 2048 / 1193182 seconds.
std::int64_t tickOffsetNs(std::int64_t tick);

struct TimerSystemParts {
    // The platform's one reader of the monotonic clock, in nanoseconds.
    std::int64_t (*nowNs)() = nullptr;
    // A moment of that clock as the steady_clock time point the deadlines are
    // waited for at (the platform says why the two clocks agree).
    std::chrono::steady_clock::time_point (*steadyTimePointAt)(std::int64_t monotonicNs) = nullptr;
    // Starts the timer's thread.
    std::thread (*startThread)(std::function<void()> body) = nullptr;
    // Optional: called on the timer thread as a run of ticks begins; when it
    // answers true, endTicking is called as that run ends.
    bool (*beginTicking)() = nullptr;
    void (*endTicking)() = nullptr;
};

class TickingToneTimer : public ToneTimer {
public:
    explicit TickingToneTimer(TimerSystemParts system);
    ~TickingToneTimer() override;
    TickingToneTimer(const TickingToneTimer&) = delete;
    TickingToneTimer& operator=(const TickingToneTimer&) = delete;

    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }
    void start(TimerClient& client) override;
    void stop() override;
    void waitUntil(const std::function<bool()>& ready) override;

private:
    void run();

    const TimerSystemParts system_;
    std::mutex mutex_;
    std::condition_variable ticked_;  // the program thread waits on it
    std::condition_variable wake_;    // the timer thread waits on it
    TimerClient* client_ = nullptr;   // set while ticking
    std::int64_t startedNs_ = 0;      // the n-th tick is due at startedNs_ + tickOffsetNs(n)
    std::uint64_t runNumber_ = 0;     // raised by every start and stop
    bool quit_ = false;
    std::thread thread_;              // declared last: started once the rest stands
};

}  // namespace tallyvox::platform::sound
