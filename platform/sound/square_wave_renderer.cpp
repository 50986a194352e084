#include "platform/sound/square_wave_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/platform.hpp"

namespace tallyvox::platform::sound {
namespace {

constexpr double kNsPerSecond = 1e9;
constexpr int kPitCountOfZero = 65536;        // a divisor of 0 counts 65536 clocks

}  // namespace

SquareWaveRenderer::SquareWaveRenderer(ToneChangeSource& changes, WaveSettings settings)
    : changes_(changes),
      settings_(settings),
      nsPerSample_(kNsPerSecond / settings.sampleRateHz),
      samplesPerNs_(settings.sampleRateHz / kNsPerSecond) {}

void SquareWaveRenderer::render(std::span<std::int16_t> samples, std::int64_t calledAtNs) {
    fitMapping(calledAtNs, samples.size());

    ToneChange spilled;
    if (changes_.front() == nullptr && changes_.takeSpill(spilled)) applyChange(spilled, double(nextSample_));

    for (std::int16_t& sample : samples) {
        const double intervalEnd = double(nextSample_ + 1);
        // The steps of the interval from this sample to the next, in time order.
        while (true) {
            const ToneChange* change = changes_.front();
            double changeAt = intervalEnd;
            if (change != nullptr) {
                // A change that comes too late for its own place sounds at once.
                changeAt = std::max({positionOf(change->timeNs), lastChangeAt_, double(nextSample_)});
            }
            const double edgeAt = on_ ? nextEdge_ : intervalEnd;
            if (edgeAt < intervalEnd && edgeAt <= changeAt) {
                addStep(edgeAt, -2 * level_);
                level_ = -level_;
                nextEdge_ += halfPeriodSamples_;
            } else if (changeAt < intervalEnd) {
                const ToneChange taken = *change;
                changes_.pop();
                applyChange(taken, changeAt);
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
    renderedUpToNs_.store(offsetNs_ + std::int64_t(double(nextSample_) * nsPerSample_), std::memory_order_release);
    lastCalledAtNs_.store(calledAtNs, std::memory_order_release);
}

// Every call allows the mapping an offset under which the changes this buffer
// needs were due at least the late-change allowance before the call. The
// smallest offset of the recent calls is safe against calls that come in
// bursts; it is taken only while the wave has been quiet a while, so a
// sounding wave never jumps and the lengths between its changes stay exact.
// Taking it also takes back any lag the stream had.
void SquareWaveRenderer::fitMapping(std::int64_t calledAtNs, std::size_t sampleCount) {
    const double bufferEndSample = double(nextSample_) + double(sampleCount);
    allowedOffsetsNs_[fitCallCount_ % kFitCalls] =
        calledAtNs - settings_.lateChangeAllowanceNs - std::int64_t(bufferEndSample * nsPerSample_);
    ++fitCallCount_;
    if (mappingFitted_ && !quietLongEnoughToMove()) return;
    const std::size_t known = std::min(fitCallCount_, kFitCalls);
    offsetNs_ = *std::min_element(allowedOffsetsNs_.begin(), allowedOffsetsNs_.begin() + known);
    mappingFitted_ = true;
    catchUpWithDueChanges(calledAtNs);
}

// Changes already due when the quiet stream meets them (the first call finds
// every change made while the device was opening): the stream lags so that the
// oldest starts at the next sample and every later one keeps its distance, so
// each tone sounds whole and in order. A change older than the catch-up limit
// is dropped unheard, and the wave being off, dropping it leaves no trace.
void SquareWaveRenderer::catchUpWithDueChanges(std::int64_t calledAtNs) {
    const ToneChange* change = changes_.front();
    while (change != nullptr && calledAtNs - change->timeNs > settings_.catchUpLimitNs) {
        changes_.pop();
        change = changes_.front();
    }
    if (change == nullptr || positionOf(change->timeNs) >= double(nextSample_)) return;
    offsetNs_ = change->timeNs - std::int64_t(std::ceil(double(nextSample_) * nsPerSample_));
}

double SquareWaveRenderer::positionOf(std::int64_t timeNs) const {
    return double(timeNs - offsetNs_) * samplesPerNs_;
}

bool SquareWaveRenderer::quietLongEnoughToMove() const {
    const double holdSamples = double(settings_.quietBeforeRefitNs) * settings_.sampleRateHz / kNsPerSecond;
    return !on_ && double(nextSample_) - lastChangeAt_ > holdSamples;
}

void SquareWaveRenderer::applyChange(const ToneChange& change, double position) {
    lastChangeAt_ = position;
    const int count = change.divisor == 0 ? kPitCountOfZero : change.divisor;
    const double halfPeriod = count * double(settings_.sampleRateHz) / (2.0 * kTimerClockHz);
    // A wave whose half period is shorter than a sample lies above the highest
    // frequency the stream can carry: band-limited, it is silence.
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
        // The new pitch starts a fresh half cycle at the level the wave has: no step, no click.
        nextEdge_ = position + halfPeriod;
    }
    on_ = true;
    divisor_ = change.divisor;
    halfPeriodSamples_ = halfPeriod;
}

void SquareWaveRenderer::addStep(double position, double height) {
    const double fraction = position - double(nextSample_);
    thisPartial_ += height * (1 - fraction) * (1 - fraction) / 2;
    thisNextPartial_ += height * (1 - fraction * fraction / 2);
    thisFull_ += height;
}

}  // namespace tallyvox::platform::sound
