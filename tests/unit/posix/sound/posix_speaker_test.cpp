#include "platform/posix/sound/posix_speaker.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/sound/posix_tone_timer.hpp"
#include "platform/posix/sound/sdl_audio_output.hpp"
#include "platform/posix/sound/tone_change_time.hpp"
#include "unit/posix/real_clock.hpp"
#include "screen/tone_engine.hpp"
#include "unit/posix/start_tones_check.hpp"
#include "support/temp_directory.hpp"
#include "unit/posix/wave_analysis.hpp"

namespace tallyvox::platform::posix {
namespace {

using namespace testing;

constexpr int kRate = kAudioSampleRateHz;
constexpr std::int16_t kAmplitude = RendererSettings{}.amplitude;

bool waitForAudio(const PosixSpeaker& speaker) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (speaker.audioState() == AudioState::Opening && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return speaker.audioState() != AudioState::Opening;
}

struct FakeOutput : AudioOutput {
    void start() override {}
    void stop() override {}
};

// The wave of some callbacks, after a few samples of the silence the line
// carries before them.
std::vector<std::int16_t> renderCalls(SquareWaveRenderer& renderer, int calls) {
    std::vector<std::int16_t> wave(8, 0);
    std::array<std::int16_t, 240> buffer{};
    for (int call = 0; call < calls; ++call) {
        renderer.render(buffer, monotonicNowNs());
        wave.insert(wave.end(), buffer.begin(), buffer.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return wave;
}

TEST(PosixSpeaker, OpensInTheBackgroundAndPlaysWhatCameBeforeItWasReadyOnceItIs) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    SquareWaveRenderer* renderer = nullptr;
    PosixSpeaker speaker([&](SquareWaveRenderer& r) -> std::unique_ptr<AudioOutput> {
        released.wait();
        renderer = &r;
        return std::make_unique<FakeOutput>();
    });
    // The device is still opening, and the calls return all the same.
    const std::int64_t beforeOnNs = monotonicNowNs();
    speaker.sound(2386);
    const std::int64_t afterOnNs = monotonicNowNs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::int64_t beforeOffNs = monotonicNowNs();
    speaker.silence();
    const std::int64_t afterOffNs = monotonicNowNs();
    EXPECT_EQ(speaker.audioState(), AudioState::Opening);

    release.set_value();
    ASSERT_TRUE(waitForAudio(speaker));
    ASSERT_EQ(speaker.audioState(), AudioState::Running);
    const auto late = readWave(renderCalls(*renderer, 20), kRate, kAmplitude);
    ASSERT_TRUE(late.sounds) << "the tone played while the device opened was lost";
    ASSERT_EQ(late.stretches.size(), 1u);
    EXPECT_NEAR(late.stretches[0].frequencyHz, 1193182.0 / 2386, 2.0);
    const double lateMs = samplesToMs(late.offsetSample - late.onsetSample, kRate);
    EXPECT_GE(lateMs, double(beforeOffNs - afterOnNs) / kMsNs - 0.05) << "cut short";
    EXPECT_LE(lateMs, double(afterOffNs - beforeOnNs) / kMsNs + 0.05) << "drawn out";

    speaker.sound(2386);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    speaker.silence();
    const auto reading = readWave(renderCalls(*renderer, 20), kRate, kAmplitude);
    ASSERT_TRUE(reading.sounds);
    ASSERT_EQ(reading.stretches.size(), 1u);
    EXPECT_NEAR(reading.stretches[0].frequencyHz, 1193182.0 / 2386, 2.0);
}

TEST(PosixSpeaker, WithoutADeviceItIsSilentAndNeverWaits) {
    PosixSpeaker speaker([](SquareWaveRenderer&) { return std::unique_ptr<AudioOutput>(); });
    ASSERT_TRUE(waitForAudio(speaker));
    EXPECT_EQ(speaker.audioState(), AudioState::Unavailable);
    for (int i = 0; i < 5000; ++i) {  // more changes than the queue holds, with no one to take them
        speaker.sound(149);
        speaker.silence();
    }
}

// Sets an environment variable for a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PosixSpeaker, SoundLibrariesSayNothingOnStandardErrorWhileTheyStart) {
    // ALSA with no sound card prints a dozen lines while it looks for one.
    ScopedEnvironment driver("SDL_AUDIODRIVER", "alsa");
    tallyvox::testing::TempDirectory directory;
    const std::string errorsPath = (directory.path() / "stderr").string();
    std::fflush(stderr);
    const int savedFd = dup(STDERR_FILENO);
    const int errorsFd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(errorsFd, 0);
    dup2(errorsFd, STDERR_FILENO);
    {
        PosixSpeaker speaker;
        waitForAudio(speaker);
    }
    std::fflush(stderr);
    dup2(savedFd, STDERR_FILENO);
    close(savedFd);
    close(errorsFd);
    EXPECT_EQ(std::filesystem::file_size(errorsPath), 0u);
}

struct Played {
    std::vector<std::int16_t> wave;
    std::int64_t cutAfterNs = 0;
};

// The whole way: the tone engine, the POSIX timer, the speaker and SDL, whose
// disk driver writes the device's samples to a file at the pace of a sound card.
// With an opening time, the device is held back that long and the tones start
// at once, before it is ready; without, they start once it has run a while.
std::optional<Played> playThroughSdl(std::chrono::milliseconds openingTakes = {}) {
    tallyvox::testing::TempDirectory directory;
    const std::string samplesPath = (directory.path() / "samples.raw").string();
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", samplesPath);
    Played played;
    {
        PosixSpeaker speaker([openingTakes](SquareWaveRenderer& renderer) {
            std::this_thread::sleep_for(openingTakes);
            return openSdlAudioOutput(renderer);
        });
        if (openingTakes.count() == 0) {
            if (!waitForAudio(speaker) || speaker.audioState() != AudioState::Running) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        PosixToneTimer timer;
        screen::ToneEngine engine(timer, speaker);
        for (const int hz : kStartToneHz) engine.play(hz, 0.3f);
        engine.waitUntilSilent();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine.play(1000, 0.061f);
        engine.waitUntilSilent();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::int64_t playedNs = monotonicNowNs();
        engine.play(500, 0.9f);
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        engine.stop();
        played.cutAfterNs = monotonicNowNs() - playedNs;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (speaker.audioState() != AudioState::Running) return std::nullopt;
    }
    // The line is silent before the device starts; a few samples of it go first.
    constexpr std::size_t kSilenceBefore = 8;
    std::ifstream in(samplesPath, std::ios::binary);
    played.wave.assign(kSilenceBefore + std::filesystem::file_size(samplesPath) / sizeof(std::int16_t), 0);
    in.read(reinterpret_cast<char*>(played.wave.data() + kSilenceBefore),
            std::streamsize((played.wave.size() - kSilenceBefore) * sizeof(std::int16_t)));
    return played;
}

// Whether the wave holds what was played; with report, every departure is a failure.
bool soundsAsPlayed(const Played& played, bool report) {
    const auto parts = bursts(played.wave, kRate);
    if (parts.size() != 3) {
        if (report) ADD_FAILURE() << parts.size() << " bursts of sound instead of 3";
        return false;
    }
    bool ok = holdsTheStartTones(parts[0], kRate, kAmplitude, 0.25, report);

    const auto tick = readWave(parts[1], kRate, kAmplitude);
    const double tickMs = samplesToMs(tick.offsetSample - tick.onsetSample, kRate);
    ok &= near(tickMs, periodsToMs(1), 0.1, report, "the tick");

    const auto cut = readWave(parts[2], kRate, kAmplitude);
    const double cutMs = samplesToMs(cut.offsetSample - cut.onsetSample, kRate);
    const double callsMs = double(played.cutAfterNs) / kMsNs;
    // Between the 12 ms slept and the moment the stop had returned.
    ok &= near(cutMs, (12.0 + callsMs) / 2, (callsMs - 12.0) / 2 + 0.1, report, "the cut tone");
    if (report) std::printf("the tick %.3f ms, the cut tone %.3f ms\n", tickMs, cutMs);
    return ok;
}

TEST(PosixSpeaker, ThroughSdlTheStartTonesTheTickAndACutToneComeOutAsPlayed) {
    // A busy machine can hold the program thread up past the one period it has
    // to queue the next tone, which makes a real gap: such a run is played again.
    for (int attempt = 1; attempt <= kTimingAttempts; ++attempt) {
        const auto played = playThroughSdl();
        ASSERT_TRUE(played) << "SDL's disk audio driver did not open";
        const bool last = attempt == kTimingAttempts;
        if (soundsAsPlayed(*played, false) || last) {
            soundsAsPlayed(*played, true);
            return;
        }
    }
}

TEST(PosixSpeaker, ThroughSdlADeviceThatOpensAfterTheFirstTonesStillPlaysThemAllWhole) {
    for (int attempt = 1; attempt <= kTimingAttempts; ++attempt) {
        const auto played = playThroughSdl(std::chrono::milliseconds(100));
        ASSERT_TRUE(played) << "SDL's disk audio driver did not open";
        const bool last = attempt == kTimingAttempts;
        if (soundsAsPlayed(*played, false) || last) {
            soundsAsPlayed(*played, true);
            return;
        }
    }
}

}  // namespace
}  // namespace tallyvox::platform::posix
