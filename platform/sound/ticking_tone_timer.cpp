#include "platform/sound/ticking_tone_timer.hpp"

#include <chrono>

#include "platform/sound/tick_time.hpp"

namespace tallyvox::platform::sound {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kNsPerPeriodNumerator = std::int64_t(kTimerPeriodDivisor) * kNsPerSecond;

// What the system sets while a run of ticks lasts, set back as it ends.
class TickingRun {
public:
    explicit TickingRun(const TimerSystemParts& system)
        : system_(system), begun_(system.beginTicking != nullptr && system.beginTicking()) {}
    ~TickingRun() {
        if (begun_ && system_.endTicking != nullptr) system_.endTicking();
    }
    TickingRun(const TickingRun&) = delete;
    TickingRun& operator=(const TickingRun&) = delete;

private:
    const TimerSystemParts& system_;
    bool begun_;
};

}  // namespace

std::int64_t tickOffsetNs(std::int64_t tick) {
    // Split so that the product stays inside 64 bits for any run length.
    const std::int64_t wholeClocks = tick / kTimerClockHz;
    const std::int64_t restClocks = tick % kTimerClockHz;
    return wholeClocks * kNsPerPeriodNumerator + restClocks * kNsPerPeriodNumerator / kTimerClockHz;
}

// The thread is made with the platform, so that a lack of memory for it is
// found at the start, and sleeps until the first tone.
TickingToneTimer::TickingToneTimer(TimerSystemParts system)
    : system_(system), thread_(system.startThread([this] { run(); })) {}

TickingToneTimer::~TickingToneTimer() {
    {
        std::lock_guard guard(mutex_);
        quit_ = true;
        client_ = nullptr;
    }
    wake_.notify_all();
    ticked_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TickingToneTimer::start(TimerClient& client) {
    if (client_ != nullptr) return;
    client_ = &client;
    startedNs_ = system_.nowNs();
    ++runNumber_;
    wake_.notify_all();
}

void TickingToneTimer::stop() {
    if (client_ == nullptr) return;
    client_ = nullptr;
    ++runNumber_;
    wake_.notify_all();
    ticked_.notify_all();
}

void TickingToneTimer::waitUntil(const std::function<bool()>& ready) {
    std::unique_lock held(mutex_, std::adopt_lock);
    ticked_.wait(held, [&] { return ready(); });
    held.release();  // the caller keeps the lock it came with
}

void TickingToneTimer::run() {
    std::unique_lock held(mutex_);
    while (true) {
        wake_.wait(held, [&] { return quit_ || client_ != nullptr; });
        if (quit_) return;
        const TickingRun ticking(system_);
        const std::uint64_t runNumber = runNumber_;
        const auto ended = [&] { return quit_ || runNumber_ != runNumber; };
        // The n-th tick is due at the start + n periods, whatever the lateness of
        // earlier ticks: a late tick is followed at once by the ticks it held up.
        for (std::int64_t tick = 1; !ended(); ++tick) {
            const std::int64_t dueNs = startedNs_ + tickOffsetNs(tick);
            wake_.wait_until(held, system_.steadyTimePointAt(dueNs), ended);
            if (ended()) break;
            bool more = false;
            {
                TickTimeScope changesBelongToTheTick(dueNs);
                more = client_->onTimerTick();
            }
            if (!more && !ended()) {
                client_ = nullptr;
                ++runNumber_;
            }
            ticked_.notify_all();
        }
    }
}

}  // namespace tallyvox::platform::sound
