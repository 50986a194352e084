// A running audio output that pulls its samples from a renderer. It opens
// still, starts pulling at start and stops at stop; destroying it gives the
// device back, which may wait on the sound server for as long as it likes.
#pragma once

#include <functional>
#include <memory>

#include "platform/posix/sound/square_wave_renderer.hpp"

namespace tallyvox::platform::posix {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Both return at once, whatever the device does. Once stop has returned
    // the renderer is never called again.
    virtual void start() = 0;
    virtual void stop() = 0;
};

// Opens an output for the renderer, not yet pulling, or gives nothing when
// there is none to be had. May take its time, or never return: the speaker
// calls it on a thread of its own.
using AudioOutputOpener = std::function<std::unique_ptr<AudioOutput>(SquareWaveRenderer&)>;

}  // namespace tallyvox::platform::posix
