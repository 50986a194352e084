// The speaker's sound as samples: a square wave of kTimerClockHz / divisor
// hertz that switches on, off and between pitches at the sample position of
// each time-stamped change, a short fixed latency behind the monotonic clock.
// Sample n stands for the moment originNs + n samples. The origin is fitted
// to the calls while the wave is quiet and held while it sounds, so the
// lengths between changes come out exact. Changes already due when a quiet
// stream meets them (those made while the device opened) are played whole
// and in order from the next sample, late by the catch-up limit at most; the
// lateness is taken back once the wave has been quiet a while. Each step of
// the wave is spread over the two samples around it, so its place between
// samples is kept (and no pitch aliases). No operating system here.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>

namespace tallyvox::platform::windows {

inline constexpr int kWaveSampleRateHz = 48000;

// The speaker switched on with a divisor, or off, at a moment of the monotonic clock.
struct ToneChange {
    std::int64_t timeNs = 0;
    std::uint16_t divisor = 0;
    bool on = false;
};

struct WaveSettings {
    int sampleRateHz = kWaveSampleRateHz;
    // How long after its moment a change may still be pushed and be placed
    // exactly: the tone timer's wake-up lateness must stay below it.
    std::int64_t lateChangeAllowanceNs = 5'000'000;
    // The most a change may be played behind its moment; older ones are dropped unheard.
    std::int64_t catchUpLimitNs = 250'000'000;
    // How long the wave must have been off before the origin may move.
    std::int64_t quietBeforeRefitNs = 50'000'000;
    std::int16_t amplitude = 8000;  // a quarter of full scale
};

class SquareWave {
public:
    explicit SquareWave(WaveSettings settings = {});

    // Any thread. A change never goes before the one pushed ahead of it.
    void push(ToneChange change);
    // The sound thread: the next samples, for a buffer filled at calledAtNs.
    void render(std::span<std::int16_t> samples, std::int64_t calledAtNs);
    // The moment the last rendered sample stands for (0 before the first); any thread.
    std::int64_t renderedUpToNs() const { return renderedUpToNs_.load(std::memory_order_acquire); }

private:
    void fitOrigin(std::int64_t calledAtNs, std::size_t sampleCount);
    double positionOf(std::int64_t timeNs) const;
    void apply(const ToneChange& change, double position);
    void addStep(double position, double height);

    WaveSettings settings_;
    double nsPerSample_;

    std::mutex mutex_;  // guards the changes and the last pushed moment
    std::deque<ToneChange> changes_;
    std::int64_t lastPushedNs_ = 0;

    // The origins recent calls allowed; the earliest of them is safe against calls that come in bursts.
    static constexpr std::size_t kFitCalls = 64;
    std::array<std::int64_t, kFitCalls> allowedOriginsNs_{};
    std::size_t fitCallCount_ = 0;
    bool fitted_ = false;
    std::int64_t originNs_ = 0;

    std::int64_t nextSample_ = 0;
    bool on_ = false;
    std::uint16_t divisor_ = 0;
    double halfPeriodSamples_ = 0;
    double nextEdge_ = 0;
    double level_ = 0;              // -1, 0 or +1
    double lastChangeAt_ = -1e18;   // sample position of the last change applied

    // A step of height h at fraction f past sample k gives sample k
    // h (1 - f)^2 / 2, sample k + 1 h (1 - f^2 / 2), every later sample h.
    double settledLevel_ = 0;
    double nextPartial_ = 0;
    double nextPartialFull_ = 0;
    double thisPartial_ = 0;
    double thisNextPartial_ = 0;
    double thisFull_ = 0;

    std::atomic<std::int64_t> renderedUpToNs_{0};
};

}  // namespace tallyvox::platform::windows
