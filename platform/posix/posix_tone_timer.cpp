/*
 * Ticks a client from one thread, started at the first start() and kept until destruction. The
 * caller of start, stop and waitUntil must hold lock(), which also guards client_ and generation_.
 * The thread holds the same mutex while it calls onTimerTick.
 */
#include "platform/posix/posix_tone_timer.hpp"

#include <chrono>

namespace tallyvox::platform::posix {
namespace {

using Clock = std::chrono::steady_clock;
// About 1.716 ms; as a double it is rounded once per deadline, so the error does not add up over
// ticks.
constexpr auto kPeriod = std::chrono::duration<double>(1.0 / kTonePeriodsPerSecond);

}  // namespace

PosixToneTimer::~PosixToneTimer() {
    {
        std::lock_guard guard(mutex_);
        quit_ = true;
        client_ = nullptr;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PosixToneTimer::start(TimerClient& client) {
    if (client_ != nullptr) return;
    client_ = &client;
    // A stop and a start may both come before the thread wakes; client_ is then set again, and
    // only the changed number ends the old schedule.
    ++generation_;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_all();
}

void PosixToneTimer::stop() {
    client_ = nullptr;
    ++generation_;
    wake_.notify_all();
    ticked_.notify_all();
}

void PosixToneTimer::waitUntil(const std::function<bool()>& ready) {
    // The wait releases the mutex while asleep, which lets the thread tick.
    std::unique_lock held(mutex_, std::adopt_lock);
    ticked_.wait(held, [&] { return ready(); });
    held.release();  // the caller keeps the lock it came with
}

void PosixToneTimer::run() {
    std::unique_lock held(mutex_);
    while (!quit_) {
        wake_.wait(held, [&] { return quit_ || client_ != nullptr; });
        if (quit_) break;
        // The n-th tick is due at start + n periods, whatever the lateness of earlier ticks.
        const unsigned generation = generation_;
        const auto startedAt = Clock::now();
        for (long tick = 1; client_ != nullptr && generation == generation_ && !quit_; ++tick) {
            const auto due = startedAt + std::chrono::duration_cast<Clock::duration>(kPeriod * tick);
            wake_.wait_until(held, due, [&] { return quit_ || generation != generation_; });
            if (quit_ || generation != generation_ || client_ == nullptr) break;
            if (!client_->onTimerTick()) client_ = nullptr;
            ticked_.notify_all();
        }
        ticked_.notify_all();
    }
}

}  // namespace tallyvox::platform::posix
