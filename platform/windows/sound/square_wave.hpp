// The speaker's sound as samples on Windows: the portable square wave
// (platform/sound/square_wave_renderer.hpp, the one the POSIX platform renders
// with) fed from a queue that any thread pushes to and the sound thread reads
// under a lock. No operating system here.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <span>

#include "platform/sound/square_wave_renderer.hpp"
#include "platform/sound/tone_change.hpp"

namespace tallyvox::platform::windows {

inline constexpr int kWaveSampleRateHz = sound::kWaveSampleRateHz;

using sound::ToneChange;
using WaveSettings = sound::WaveSettings;

class SquareWave {
public:
    explicit SquareWave(WaveSettings settings = {});

    // Any thread. A change never goes before the one pushed ahead of it.
    void push(ToneChange change);
    // The sound thread: the next samples, for a buffer filled at calledAtNs.
    void render(std::span<std::int16_t> samples, std::int64_t calledAtNs);
    // The moment the last rendered sample stands for (0 before the first); any thread.
    std::int64_t renderedUpToNs() const { return renderer_.renderedUpToNs(); }

private:
    // The pushed changes as the renderer reads them; read under the lock only.
    class Changes final : public sound::ToneChangeSource {
    public:
        const ToneChange* front() const override { return queued.empty() ? nullptr : &queued.front(); }
        void pop() override { queued.pop_front(); }
        std::deque<ToneChange> queued;
    };

    std::mutex mutex_;  // guards the changes and the last pushed moment
    Changes changes_;
    std::int64_t lastPushedNs_ = 0;
    sound::SquareWaveRenderer renderer_;
};

}  // namespace tallyvox::platform::windows
