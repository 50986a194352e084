// The speaker's sound as samples, rendered from the tone change queue by the
// portable square wave (platform/sound/square_wave_renderer.hpp) that the
// Windows platform renders with too. The SDL audio callback calls render.
#pragma once

#include "platform/posix/sound/tone_change_queue.hpp"
#include "platform/sound/square_wave_renderer.hpp"

namespace tallyvox::platform::posix {

inline constexpr int kAudioSampleRateHz = sound::kWaveSampleRateHz;

using RendererSettings = sound::WaveSettings;
using SquareWaveRenderer = sound::SquareWaveRenderer;

}  // namespace tallyvox::platform::posix
