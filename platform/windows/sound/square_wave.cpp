/*
 * Queues tone changes and renders them to samples under one lock, so a push waits while a buffer
 * is being rendered.
 */
#include "platform/windows/sound/square_wave.hpp"

namespace tallyvox::platform::windows {

SquareWave::SquareWave(WaveSettings settings) : renderer_(changes_, settings) {}

void SquareWave::push(ToneChange change) {
    std::lock_guard guard(mutex_);
    // Keeps the queue in time order: a change stamped 90 after one at 100 is queued as 100.
    if (change.timeNs < lastPushedNs_) change.timeNs = lastPushedNs_;
    lastPushedNs_ = change.timeNs;
    changes_.queued.push_back(change);
}

void SquareWave::render(std::span<std::int16_t> samples, std::int64_t calledAtNs) {
    std::lock_guard guard(mutex_);
    renderer_.render(samples, calledAtNs);
}

}  // namespace tallyvox::platform::windows
