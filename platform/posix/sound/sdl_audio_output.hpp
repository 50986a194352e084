// The sound card through SDL2's audio subsystem (no video, no events of our
// own): one device, mono, 48 kHz, signed 16-bit, SDL converting when the
// hardware differs.
#pragma once

#include <memory>

#include "platform/posix/sound/audio_output.hpp"

namespace tallyvox::platform::posix {

// The samples of one callback: 240 at 48 kHz is 5 ms, a whole number of
// milliseconds so that SDL's disk driver paces it exactly in the tests.
inline constexpr int kAudioBufferSamples = 240;

// The hints the output gives SDL (no signal handlers of its own, the names the
// sound server shows), where the environment does not give them already.
// Pre: no other thread runs (the environment is changed).
void setSdlAudioHints();

// A device opened still (see AudioOutput); nothing when the audio subsystem
// or the device cannot be had. The caller keeps the standard error quiet.
std::unique_ptr<AudioOutput> openSdlAudioOutput(SquareWaveRenderer& renderer);

}  // namespace tallyvox::platform::posix
