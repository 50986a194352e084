// The PC speaker through the sound card: waveOut, which every Windows has
// (nothing to ship beside the program), mono, 48 kHz, signed 16-bit. The
// device opens in the background, so the run never waits for it, and every
// call returns at once. Each change is stamped with the moment it stands for
// (the deadline of the timer tick that made it) and rendered at that moment's
// sample. What is played before the device is ready sounds once it is, late by
// no more than the opening took; a device that has not opened within the
// opening limit, or none at all, leaves the speaker silent for good, with the
// same timing. Neither end of the run waits on the sound system beyond a
// bound: at the end the last tone is given the drain limit to leave, and the
// device the close limit to close; a call that has not returned by then is
// left behind, and nothing it may still do reaches memory given back.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

enum class AudioState { Opening, Running, Unavailable };

// The start tones lag by the opening time, and the wave catches up this much at most.
inline constexpr std::chrono::milliseconds kAudioOpeningLimit{250};
// At the end the last change is given this long to leave the device.
inline constexpr std::chrono::milliseconds kAudioDrainLimit{350};
// A device that has taken no buffer this long takes nothing more: the drain
// ends at once, and the device is left open until the process ends.
inline constexpr std::chrono::milliseconds kAudioStallLimit{100};
// Closing waits for the buffers the device holds; past this it is left to finish on its own.
inline constexpr std::chrono::milliseconds kAudioCloseLimit{150};

class WindowsSpeaker final : public Speaker {
public:
    WindowsSpeaker();
    ~WindowsSpeaker() override;
    WindowsSpeaker(const WindowsSpeaker&) = delete;
    WindowsSpeaker& operator=(const WindowsSpeaker&) = delete;

    void sound(std::uint16_t divisor) override;
    void silence() override;

    AudioState audioState() const;

private:
    struct Shared;  // what the sound thread shares with the speaker, and may keep after it

    void change(bool on, std::uint16_t divisor);

    std::shared_ptr<Shared> shared_;
    std::atomic<std::int64_t> lastChangeNs_{0};
};

}  // namespace tallyvox::platform::windows
