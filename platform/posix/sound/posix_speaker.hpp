// The PC speaker through the sound card. The device opens in the background,
// so the run never waits for it, and every call returns at once. Each change
// is stamped with the moment it stands for (the deadline of the timer tick
// that made it) and rendered at that moment's sample, a fixed short latency
// behind. What is played before the device is ready sounds once it is, late
// by no more than the opening took (at most the renderer's catch-up limit);
// when there is no device the speaker is silent for good.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/platform.hpp"
#include "platform/posix/sound/audio_output.hpp"
#include "platform/posix/sound/square_wave_renderer.hpp"
#include "platform/posix/sound/tone_change_queue.hpp"

namespace tallyvox::platform::posix {

enum class AudioState { Opening, Running, Unavailable };

class PosixSpeaker : public Speaker {
public:
    PosixSpeaker();  // the sound card through SDL
    explicit PosixSpeaker(AudioOutputOpener openOutput);
    ~PosixSpeaker() override;
    PosixSpeaker(const PosixSpeaker&) = delete;
    PosixSpeaker& operator=(const PosixSpeaker&) = delete;

    void sound(std::uint16_t divisor) override;
    void silence() override;

    AudioState audioState() const { return state_.load(std::memory_order_acquire); }

private:
    void change(bool on, std::uint16_t divisor);
    void waitForLastChangeToPlay();

    ToneChangeQueue changes_;
    SquareWaveRenderer renderer_{changes_};
    std::atomic<AudioState> state_{AudioState::Opening};
    std::atomic<std::int64_t> lastChangeNs_{0};
    std::unique_ptr<AudioOutput> output_;  // written by the opener before the state turns Running
    std::thread opener_;
};

}  // namespace tallyvox::platform::posix
