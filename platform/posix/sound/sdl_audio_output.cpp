#include "platform/posix/sound/sdl_audio_output.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/posix/sound/sdl_functions.hpp"
#include "platform/posix/sound/tone_change_time.hpp"

namespace tallyvox::platform::posix {
namespace {

// Runs on SDL's audio thread.
void renderCallback(void* userdata, Uint8* stream, int lengthBytes) {
    auto* renderer = static_cast<SquareWaveRenderer*>(userdata);
    const std::span samples(reinterpret_cast<std::int16_t*>(stream), std::size_t(lengthBytes) / sizeof(std::int16_t));
    renderer->render(samples, monotonicNowNs());
}

class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput(const SdlFunctions& sdl, SDL_AudioDeviceID device) : sdl_(sdl), device_(device) {}
    // Closing waits for SDL's audio thread, which may be waiting on a server
    // that never asks for data: the speaker does it on a thread of its own.
    ~SdlAudioOutput() override {
        sdl_.SDL_CloseAudioDevice(device_);
        sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // SDL takes the device's lock around every callback and nowhere else for
    // long; our callback never blocks, so neither does pausing.
    void start() override { sdl_.SDL_PauseAudioDevice(device_, 0); }
    void stop() override { sdl_.SDL_PauseAudioDevice(device_, 1); }

private:
    const SdlFunctions& sdl_;
    SDL_AudioDeviceID device_;
};

}  // namespace

// SDL takes a hint from the environment variable of the hint's name as it
// takes one set through SDL_SetHint, and a variable the user set stays first
// either way. SDL_SetHint keeps its own copies, and was seen to crash inside
// SDL when memory ran short at the start; the environment asks nothing of SDL.
void setSdlAudioHints() {
    // The terminal's own handlers deal with SIGINT and SIGTERM.
    ::setenv(SDL_HINT_NO_SIGNAL_HANDLERS, "1", 0);
    ::setenv(SDL_HINT_AUDIO_DEVICE_APP_NAME, "TALLYVOX", 0);
    ::setenv(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "PC speaker", 0);
    // The sound server's client library logs to standard error, at any time
    // of the run (an mmap() refused under a memory limit): sent to the
    // system log instead, as a daemon's are; the screen is the renderer's.
    ::setenv("PULSE_LOG_SYSLOG", "1", 0);
}

std::unique_ptr<AudioOutput> openSdlAudioOutput(SquareWaveRenderer& renderer) {
    // Without the library there is no device, as when none opens.
    const SdlFunctions* loaded = sdlFunctions();
    if (!loaded) return nullptr;
    const SdlFunctions& sdl = *loaded;
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;

    SDL_AudioSpec wanted{};
    wanted.freq = kAudioSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kAudioBufferSamples;
    wanted.callback = renderCallback;
    wanted.userdata = &renderer;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = sdl.SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlAudioOutput>(sdl, device);
}

}  // namespace tallyvox::platform::posix
