// A running audio output that pulls its samples from a renderer. Destroying
// it stops the pulls and gives the device back.
#pragma once

#include <functional>
#include <memory>

#include "platform/posix/sound/square_wave_renderer.hpp"

namespace tallyvox::platform::posix {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
};

// Opens an output for the renderer, or gives nothing when there is none to
// be had. May take its time: the speaker calls it on a thread of its own.
using AudioOutputOpener = std::function<std::unique_ptr<AudioOutput>(SquareWaveRenderer&)>;

}  // namespace tallyvox::platform::posix
