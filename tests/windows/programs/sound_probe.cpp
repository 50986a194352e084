// A Windows program of the sound tests: plays the twelve start tones through
// the console's tone engine, driven by the Windows tone timer, on the Windows
// speaker, as a run starts; then gives the speaker back as a run ends, and
// says on its standard output how long each step took:
//   state <the speaker's state once the tones were played>
//   tones <ms from the first tone's call to the engine's silence>
//   ended <ms the speaker took to be given back>
#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/windows/sound/windows_speaker.hpp"
#include "platform/windows/sound/windows_tone_timer.hpp"
#include "screen/tone_engine.hpp"

namespace {

using tallyvox::platform::windows::AudioState;

constexpr int kStartToneHz[] = {8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 900, 800, 700, 600};
constexpr float kStartToneTicks = 0.3f;

const char* nameOf(AudioState state) {
    switch (state) {
        case AudioState::Opening: return "Opening";
        case AudioState::Running: return "Running";
        case AudioState::Unavailable: return "Unavailable";
    }
    return "?";
}

long long msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    // Made as the platform makes them, at the start of the run.
    tallyvox::platform::windows::WindowsToneTimer timer;
    auto speaker = std::make_unique<tallyvox::platform::windows::WindowsSpeaker>();
    const auto tonesStart = std::chrono::steady_clock::now();
    {
        tallyvox::screen::ToneEngine engine(timer, *speaker);
        for (const int frequencyHz : kStartToneHz) engine.play(frequencyHz, kStartToneTicks);
        engine.waitUntilSilent();
    }
    const long long tonesMs = msSince(tonesStart);
    std::printf("state %s\ntones %lld\n", nameOf(speaker->audioState()), tonesMs);
    std::fflush(stdout);
    const auto endStart = std::chrono::steady_clock::now();
    speaker.reset();
    std::printf("ended %lld\n", msSince(endStart));
    std::fflush(stdout);
    return 0;
}
