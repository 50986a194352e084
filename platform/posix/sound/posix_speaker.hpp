// The PC speaker through the sound card. The device opens in the background,
// so the run never waits for it, and every call returns at once. Each change
// is stamped with the moment it stands for (the deadline of the timer tick
// that made it) and rendered at that moment's sample, a fixed short latency
// behind. What is played before the device is ready sounds once it is, late
// by no more than the opening took (at most the renderer's catch-up limit);
// when there is no device, or it has not opened within the opening limit, the
// speaker is silent for good.
// Neither end of the run waits on the sound server beyond a bound: a device
// that has not opened in time is given up, and at the end the last tone is
// given the drain limit to leave and the device the close limit to close.
// A sound library call that has not returned by then is left behind; nothing
// it may still do reaches memory the speaker has given back.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/platform.hpp"
#include "platform/posix/sound/audio_output.hpp"
#include "platform/posix/sound/square_wave_renderer.hpp"
#include "platform/posix/sound/tone_change_queue.hpp"

namespace tallyvox::platform::posix {

enum class AudioState { Opening, Running, Unavailable };

// A device that a working sound server opens takes some tens of milliseconds;
// the start tones lag by the opening time, and the renderer catches up to this.
inline constexpr std::chrono::milliseconds kAudioOpeningLimit{RendererSettings{}.catchUpLimitNs / 1'000'000};
// At the end of the run the last change is given this long to leave the
// device before it closes: the lag the stream may still have, the latency, a
// device buffer or two, and room.
inline constexpr std::chrono::milliseconds kAudioDrainLimit = kAudioOpeningLimit + std::chrono::milliseconds(100);
// A stream whose callbacks have stopped (a server that has not asked for data
// this long) takes nothing more: the drain ends at once, and the device, whose
// close would wait on that server, is left open until the process ends.
inline constexpr std::chrono::milliseconds kAudioStallLimit{100};
// Closing joins the sound library's audio thread, which has a buffer period
// or two to notice; past this it is left to finish on its own.
inline constexpr std::chrono::milliseconds kAudioCloseLimit{150};
// The longest the end of the run waits for the device to pause.
inline constexpr std::chrono::milliseconds kAudioStopLimit{150};

class PosixSpeaker : public Speaker {
public:
    PosixSpeaker();  // the sound card through SDL
    explicit PosixSpeaker(AudioOutputOpener openOutput,
                          std::chrono::milliseconds openingLimit = kAudioOpeningLimit);
    ~PosixSpeaker() override;
    PosixSpeaker(const PosixSpeaker&) = delete;
    PosixSpeaker& operator=(const PosixSpeaker&) = delete;

    void sound(std::uint16_t divisor) override;
    void silence() override;

    AudioState audioState() const;

private:
    struct Shared;  // what the opening thread shares with the speaker, and may keep after it

    void change(bool on, std::uint16_t divisor);
    bool waitForLastChangeToPlay() const;

    std::shared_ptr<Shared> shared_;
    std::atomic<std::int64_t> lastChangeNs_{0};
    std::thread opener_;
    std::thread givingUp_;  // ends the opening at its limit
};

}  // namespace tallyvox::platform::posix
