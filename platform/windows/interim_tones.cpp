/*
 * Calls a client at a fixed tick rate on a thread of its own, from start until stop, a false from
 * the client, or destruction. start and stop change the shared state and wake run, which does the
 * ticking with mutex_ held. They and waitUntil do not lock: the caller must already hold the mutex
 * through lock.
 */
#include "platform/windows/interim_tones.hpp"

#include <chrono>

namespace tallyvox::platform::windows {
namespace {

// The n-th tick after the start: n x 2048 / 1193182 seconds.
std::chrono::nanoseconds tickOffset(std::int64_t tick) {
    constexpr std::int64_t kNsPerPeriodNumerator = std::int64_t(kTimerPeriodDivisor) * 1'000'000'000;
    // Whole seconds of the clock and the remainder are scaled apart so that the product stays
    // within 64 bits. Tick 1 gives 1716418 ns.
    return std::chrono::nanoseconds((tick / kTimerClockHz) * kNsPerPeriodNumerator +
                                    (tick % kTimerClockHz) * kNsPerPeriodNumerator / kTimerClockHz);
}

}  // namespace

InterimToneTimer::InterimToneTimer() : thread_([this] { run(); }) {}

InterimToneTimer::~InterimToneTimer() {
    {
        std::lock_guard guard(mutex_);
        quit_ = true;
        client_ = nullptr;
    }
    wake_.notify_all();
    ticked_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void InterimToneTimer::start(TimerClient& client) {
    if (client_ != nullptr) return;
    client_ = &client;
    started_ = std::chrono::steady_clock::now();
    ++runNumber_;
    wake_.notify_all();
}

void InterimToneTimer::stop() {
    if (client_ == nullptr) return;
    client_ = nullptr;
    ++runNumber_;
    wake_.notify_all();
    ticked_.notify_all();
}

void InterimToneTimer::waitUntil(const std::function<bool()>& ready) {
    // Borrows the lock the caller holds; release leaves it locked on return.
    std::unique_lock held(mutex_, std::adopt_lock);
    ticked_.wait(held, [&] { return ready(); });
    held.release();
}

void InterimToneTimer::run() {
    std::unique_lock held(mutex_);
    while (true) {
        wake_.wait(held, [&] { return quit_ || client_ != nullptr; });
        if (quit_) return;
        const std::uint64_t runNumber = runNumber_;
        // A stop and a new start may both happen before this thread wakes. client_ is then set
        // again, and the changed number alone shows that the old run is over.
        const auto ended = [&] { return quit_ || runNumber_ != runNumber; };
        for (std::int64_t tick = 1; !ended(); ++tick) {
            // Each due time is counted from started_, so a late tick does not delay those after
            // it.
            wake_.wait_until(held, started_ + tickOffset(tick), ended);
            if (ended()) break;
            // If the run was ended during the tick, client_ may belong to a newer run and must not
            // be cleared.
            if (!client_->onTimerTick() && !ended()) {
                client_ = nullptr;
                ++runNumber_;
            }
            ticked_.notify_all();
        }
    }
}

}  // namespace tallyvox::platform::windows
