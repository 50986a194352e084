#include "platform/posix/sound/posix_speaker.hpp"

#include <chrono>

#include "platform/posix/sound/sdl_audio_output.hpp"
#include "platform/posix/process/signal_free_thread.hpp"
#include "platform/posix/sound/tone_change_time.hpp"

namespace tallyvox::platform::posix {
namespace {

// At the end of the run the last change is given this long to leave the
// device before it closes: the lag the stream may still have, the latency, a
// device buffer or two, and room.
constexpr std::int64_t kDrainLimitNs = RendererSettings{}.catchUpLimitNs + 100'000'000;
constexpr std::int64_t kDeviceBufferNs = 20'000'000;

}  // namespace

PosixSpeaker::PosixSpeaker() : PosixSpeaker(openSdlAudioOutput) {}

PosixSpeaker::PosixSpeaker(AudioOutputOpener openOutput) {
    opener_ = startSignalFreeThread([this, open = std::move(openOutput)] {
        output_ = open(renderer_);
        state_.store(output_ ? AudioState::Running : AudioState::Unavailable, std::memory_order_release);
    });
}

PosixSpeaker::~PosixSpeaker() {
    opener_.join();
    if (audioState() == AudioState::Running) waitForLastChangeToPlay();
    output_.reset();
}

void PosixSpeaker::sound(std::uint16_t divisor) { change(true, divisor); }

void PosixSpeaker::silence() { change(false, 0); }

// Changes made while the device opens wait in the queue: the renderer plays
// them late but whole. With no device at all there is no one to take them.
void PosixSpeaker::change(bool on, std::uint16_t divisor) {
    if (audioState() == AudioState::Unavailable) return;
    const std::int64_t timeNs = toneChangeTimeNs();
    changes_.push(ToneChange{timeNs, divisor, on});
    lastChangeNs_.store(timeNs, std::memory_order_relaxed);
}

void PosixSpeaker::waitForLastChangeToPlay() {
    const std::int64_t untilNs = lastChangeNs_.load(std::memory_order_relaxed) + kDeviceBufferNs;
    const std::int64_t giveUpNs = monotonicNowNs() + kDrainLimitNs;
    while (renderer_.renderedUpToNs() < untilNs && monotonicNowNs() < giveUpNs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace tallyvox::platform::posix
