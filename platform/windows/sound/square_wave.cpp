#include "platform/windows/sound/square_wave.hpp"

#include <algorithm>
#include <cmath>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {
namespace {

constexpr double kNsPerSecond = 1e9;
constexpr int kPitCountOfZero = 65536;  // a divisor of 0 counts 65536 clocks

}  // namespace

SquareWave::SquareWave(WaveSettings settings) : settings_(settings), nsPerSample_(kNsPerSecond / settings.sampleRateHz) {}

void SquareWave::push(ToneChange change) {
    std::lock_guard guard(mutex_);
    if (change.timeNs < lastPushedNs_) change.timeNs = lastPushedNs_;
    lastPushedNs_ = change.timeNs;
    changes_.push_back(change);
}

double SquareWave::positionOf(std::int64_t timeNs) const { return double(timeNs - originNs_) / nsPerSample_; }

void SquareWave::fitOrigin(std::int64_t calledAtNs, std::size_t sampleCount) {
    const double bufferEnd = double(nextSample_) + double(sampleCount);
    allowedOriginsNs_[fitCallCount_ % kFitCalls] =
        calledAtNs - settings_.lateChangeAllowanceNs - std::int64_t(bufferEnd * nsPerSample_);
    ++fitCallCount_;
    const bool quietLongEnough =
        !on_ && (double(nextSample_) - lastChangeAt_) * nsPerSample_ > double(settings_.quietBeforeRefitNs);
    if (fitted_ && !quietLongEnough) return;
    const std::size_t known = std::min(fitCallCount_, kFitCalls);
    originNs_ = *std::min_element(allowedOriginsNs_.begin(), allowedOriginsNs_.begin() + known);
    fitted_ = true;
    // Changes already due: the oldest starts at the next sample, every later one keeps its distance.
    std::lock_guard guard(mutex_);
    while (!changes_.empty() && calledAtNs - changes_.front().timeNs > settings_.catchUpLimitNs) changes_.pop_front();
    if (!changes_.empty() && positionOf(changes_.front().timeNs) < double(nextSample_)) {
        originNs_ = changes_.front().timeNs - std::int64_t(std::ceil(double(nextSample_) * nsPerSample_));
    }
}

void SquareWave::render(std::span<std::int16_t> samples, std::int64_t calledAtNs) {
    fitOrigin(calledAtNs, samples.size());
    std::unique_lock guard(mutex_);
    for (std::int16_t& sample : samples) {
        const double intervalEnd = double(nextSample_ + 1);
        while (true) {
            const ToneChange* change = changes_.empty() ? nullptr : &changes_.front();
            double changeAt = intervalEnd;
            // A change that comes too late for its own place sounds at once.
            if (change) changeAt = std::max({positionOf(change->timeNs), lastChangeAt_, double(nextSample_)});
            const double edgeAt = on_ ? nextEdge_ : intervalEnd;
            if (edgeAt < intervalEnd && edgeAt <= changeAt) {
                addStep(edgeAt, -2 * level_);
                level_ = -level_;
                nextEdge_ += halfPeriodSamples_;
            } else if (changeAt < intervalEnd) {
                const ToneChange taken = *change;
                changes_.pop_front();
                apply(taken, changeAt);
            } else {
                break;
            }
        }
        const double value = settledLevel_ + nextPartial_ + thisPartial_;
        settledLevel_ += nextPartialFull_;
        nextPartial_ = thisNextPartial_;
        nextPartialFull_ = thisFull_;
        thisPartial_ = thisNextPartial_ = thisFull_ = 0;
        sample = std::int16_t(std::lround(std::clamp(value, -1.0, 1.0) * settings_.amplitude));
        ++nextSample_;
    }
    guard.unlock();
    renderedUpToNs_.store(originNs_ + std::int64_t(double(nextSample_) * nsPerSample_), std::memory_order_release);
}

void SquareWave::apply(const ToneChange& change, double position) {
    lastChangeAt_ = position;
    const int count = change.divisor == 0 ? kPitCountOfZero : change.divisor;
    const double halfPeriod = count * double(settings_.sampleRateHz) / (2.0 * kTimerClockHz);
    // Above what the stream can carry the wave is silence.
    const bool sounds = change.on && halfPeriod >= 1.0;
    if (!sounds) {
        if (level_ != 0) addStep(position, -level_);
        level_ = 0;
        on_ = false;
        return;
    }
    if (!on_) {
        addStep(position, 1 - level_);
        level_ = 1;
        nextEdge_ = position + halfPeriod;
    } else if (change.divisor != divisor_) {
        // The new pitch starts a fresh half cycle at the level the wave has.
        nextEdge_ = position + halfPeriod;
    }
    on_ = true;
    divisor_ = change.divisor;
    halfPeriodSamples_ = halfPeriod;
}

void SquareWave::addStep(double position, double height) {
    const double fraction = position - double(nextSample_);
    thisPartial_ += height * (1 - fraction) * (1 - fraction) / 2;
    thisNextPartial_ += height * (1 - fraction * fraction / 2);
    thisFull_ += height;
}

}  // namespace tallyvox::platform::windows
