/*
 * Plays tones in the background: play queues a tone and starts the timer if it is idle, and each
 * onTimerTick counts one period down, then takes the next tone or ends the timer by returning
 * false. The queue, periodsLeft_ and timerRunning_ are shared with the tick, so play, stop and
 * waitUntilSilent take the timer's lock before they use them.
 */
#include "screen/tone_engine.hpp"

#include <algorithm>
#include <cmath>

#include "failures/fatal_error.hpp"

namespace tallyvox::screen {
namespace {

constexpr int kMaxPeriods = 65535;
constexpr float kStepsPerTick = 22.0f;  // u counts steps of 1/22 tick

// Holds the tone timer's lock for a scope.
class TimerLock {
public:
    explicit TimerLock(platform::ToneTimer& timer) : timer_(timer) { timer_.lock(); }
    ~TimerLock() { timer_.unlock(); }
    TimerLock(const TimerLock&) = delete;
    TimerLock& operator=(const TimerLock&) = delete;

private:
    platform::ToneTimer& timer_;
};

[[noreturn]] void illegalFunctionCall() { throw failures::FatalError(failures::message::kIllegalFunctionCall); }

}  // namespace

ToneLength toneLength(float durationTicks) {
    // Rounded in single precision, a tie to the even one (the default rounding mode).
    const float steps = std::min(std::nearbyint(durationTicks * kStepsPerTick), float(kMaxPeriods));
    // 18.2 ticks make 400.4 steps, so u is 400 and the periods 400 + 200 = 600. For 3000 ticks
    // both values stop at 65535.
    const int u = int(steps);
    return ToneLength{u, std::min(u + u / 2, kMaxPeriods)};
}

std::uint16_t toneDivisor(int frequencyHz) { return std::uint16_t(kDivisorClockHz / frequencyHz); }

ToneEngine::ToneEngine(platform::ToneTimer& timer, platform::Speaker& speaker) : timer_(timer), speaker_(speaker) {}

ToneEngine::~ToneEngine() { stop(); }

void ToneEngine::play(int frequencyHz, float durationTicks) {
    // Written as a negation so that a NaN is refused too.
    if (!(durationTicks >= 0)) illegalFunctionCall();
    if (durationTicks == 0) {
        stop();
        return;
    }
    if (std::round(double(durationTicks)) >= 65536.0) illegalFunctionCall();
    const ToneLength length = toneLength(durationTicks);
    // Up to 1/44 tick rounds to no step: 0.02 x 22 is 0.44. Such a call returns without waiting or
    // checking the frequency.
    if (length.u == 0) return;

    TimerLock held(timer_);
    // The previous tone has ended when nothing is queued and at most one period of it is left.
    timer_.waitUntil([this] { return queue_.empty() && periodsLeft_ <= 1; });
    const bool silent = frequencyHz == 0;
    // Checked after the wait, so a bad frequency fails only once the previous tone is ending;
    // nothing is queued, and the throw releases the lock.
    if (!silent && (frequencyHz < kLowestFrequencyHz || frequencyHz > kHighestFrequencyHz)) illegalFunctionCall();
    queue_.push_back(QueuedTone{silent ? std::uint16_t(0) : toneDivisor(frequencyHz), length.periods});
    if (!timerRunning_) {
        // Before the timer starts, so that the first tick finds periods to count.
        startNextTone();
        timer_.start(*this);
        timerRunning_ = true;
    }
}

void ToneEngine::startNextTone() {
    const QueuedTone tone = queue_.front();
    queue_.pop_front();
    periodsLeft_ = tone.periods;
    if (tone.divisor == 0) speaker_.silence();
    else speaker_.sound(tone.divisor);
}

void ToneEngine::silenceLocked() {
    queue_.clear();
    periodsLeft_ = 0;
    speaker_.silence();
    if (timerRunning_) timer_.stop();
    timerRunning_ = false;
}

void ToneEngine::stop() {
    TimerLock held(timer_);
    silenceLocked();
}

void ToneEngine::waitUntilSilent() {
    TimerLock held(timer_);
    timer_.waitUntil([this] { return queue_.empty() && periodsLeft_ == 0; });
}

bool ToneEngine::onTimerTick() {
    if (periodsLeft_ > 0) --periodsLeft_;
    if (periodsLeft_ > 0) return true;
    if (!queue_.empty()) {
        startNextTone();
        return true;
    }
    speaker_.silence();
    timerRunning_ = false;
    return false;
}

}  // namespace tallyvox::screen
