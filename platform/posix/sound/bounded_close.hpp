// Giving an audio device back without waiting on the sound server for ever.
// Closing a device joins the sound library's audio thread, and that thread may
// be waiting on a server that never asks for data (a suspended sink), never
// answers, or is gone. The close runs on a thread of its own and is waited for
// a bound at most; past it the close is left to end, or not, on its own.
#pragma once

#include <chrono>
#include <memory>

#include "platform/posix/sound/audio_output.hpp"

namespace tallyvox::platform::posix {

// Pre: the output is stopped, so nothing it may still do reaches the renderer.
// True when the device was given back within the bound.
bool closeWithin(std::unique_ptr<AudioOutput> output, std::chrono::milliseconds bound);

// Stops the output (pausing a device takes the sound library's lock, which a
// call blocked on the server may hold) on a thread of its own, waited for a
// bound at most. False when it did not stop in time: the output must then be
// left open (leaveOpen), since the stopping thread may still use it.
bool stopWithin(AudioOutput& output, std::chrono::milliseconds bound);

// A stream the server has stopped taking from would hold the close for as long
// as it stalls: the output, stopped, stays open until the process ends, and
// the kernel gives the device back. Pre: the output is stopped.
void leaveOpen(std::unique_ptr<AudioOutput> output);

}  // namespace tallyvox::platform::posix
