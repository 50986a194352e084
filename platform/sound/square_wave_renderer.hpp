// The speaker's sound as samples: a square wave of kTimerClockHz / divisor
// hertz that switches on, off and between pitches at the sample positions of
// its time-stamped changes, a fixed short latency behind the monotonic clock.
// Sample n stands for the moment offset + n samples; the offset is fitted to
// the calls while the wave is quiet and held while it sounds, so the lengths
// between changes come out exact. Changes that were due before the stream
// could place them (made while the device was still opening) are played whole
// and in order, late, and the lateness is taken back in the next silence.
// Each step of the wave is spread over the two samples around it, so its place
// between samples is kept (and no pitch aliases).
// No sound library and no operating system here: each platform's audio
// callback calls render, and so do the tests.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/sound/tone_change.hpp"

namespace tallyvox::platform::sound {

inline constexpr int kWaveSampleRateHz = 48000;

struct WaveSettings {
    int sampleRateHz = kWaveSampleRateHz;
    // How long after its moment a change may still reach the queue and be
    // placed exactly: the tone timer's wake-up lateness must stay below it.
    std::int64_t lateChangeAllowanceNs = 5'000'000;
    // The most a change may be played behind its moment when it was due before
    // the stream could place it; an older change is dropped rather than have
    // every tone after it lag further.
    std::int64_t catchUpLimitNs = 250'000'000;
    // How long the wave must have been off before the mapping may move.
    std::int64_t quietBeforeRefitNs = 50'000'000;
    std::int16_t amplitude = 8000;  // the loudness of the wave, a quarter of full scale
};

class SquareWaveRenderer {
public:
    explicit SquareWaveRenderer(ToneChangeSource& changes, WaveSettings settings = {});

    // Fills the next samples of the stream. calledAtNs is the monotonic time of
    // the call; the mapping from time to samples is fitted to these calls while
    // the speaker is quiet and held fixed while it sounds, so that lengths come
    // out to the sample. A quiet stream that finds its next change already due
    // lags behind just enough to start it at once. Never blocks, never allocates.
    void render(std::span<std::int16_t> samples, std::int64_t calledAtNs);

    // The moment the last rendered sample stands for; any thread may ask.
    std::int64_t renderedUpToNs() const { return renderedUpToNs_.load(std::memory_order_acquire); }
    // The monotonic time of the last call (0 before the first); any thread may ask.
    std::int64_t lastCalledAtNs() const { return lastCalledAtNs_.load(std::memory_order_acquire); }

private:
    void fitMapping(std::int64_t calledAtNs, std::size_t sampleCount);
    void catchUpWithDueChanges(std::int64_t calledAtNs);
    double positionOf(std::int64_t timeNs) const;
    void applyChange(const ToneChange& change, double position);
    void addStep(double position, double height);
    bool quietLongEnoughToMove() const;

    ToneChangeSource& changes_;
    WaveSettings settings_;
    double nsPerSample_;
    double samplesPerNs_;

    // Time to samples: sample n stands for the moment offsetNs_ + n x nsPerSample_.
    std::int64_t offsetNs_ = 0;
    bool mappingFitted_ = false;
    // The offsets that recent calls allowed; the smallest of them is the safe one.
    static constexpr std::size_t kFitCalls = 64;
    std::array<std::int64_t, kFitCalls> allowedOffsetsNs_{};
    std::size_t fitCallCount_ = 0;

    // The wave, in units of the amplitude: its level is -1, 0 or +1.
    std::int64_t nextSample_ = 0;  // index of the next sample to put out
    bool on_ = false;
    std::uint16_t divisor_ = 0;
    double halfPeriodSamples_ = 0;
    double nextEdge_ = 0;         // sample position of the next edge while on
    double level_ = 0;
    double lastChangeAt_ = -1e18;  // sample position of the last change applied

    // Each level step is smoothed over the two samples around it (a 2-point
    // polynomial band-limited step): a step of height h at fraction f past
    // sample k adds h (1 - f)^2 / 2 to sample k, h (1 - f^2 / 2) to sample
    // k + 1 and h to every later sample.
    double settledLevel_ = 0;      // steps that reach the samples from k + 1 on in full
    double nextPartial_ = 0;       // what the steps of the interval before give sample k
    double nextPartialFull_ = 0;   // their full height
    double thisPartial_ = 0;       // what the steps of the current interval give sample k
    double thisNextPartial_ = 0;   // and sample k + 1
    double thisFull_ = 0;

    std::atomic<std::int64_t> renderedUpToNs_{0};
    std::atomic<std::int64_t> lastCalledAtNs_{0};
};

}  // namespace tallyvox::platform::sound
