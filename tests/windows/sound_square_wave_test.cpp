// The Windows speaker's square wave, rendered buffer by buffer as the device
// takes it, and read back as the Linux speaker's wave is.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/windows/sound/square_wave.hpp"
#include "platform/windows/sound/windows_tone_timer.hpp"
#include "unit/posix/wave_analysis.hpp"

namespace tallyvox::platform::windows {
namespace {

using posix::testing::readWave;

constexpr std::array<std::uint16_t, 12> kStartToneDivisors = {149, 170, 198, 238, 298, 397, 596, 1193, 1325, 1491, 1704, 1988};
constexpr int kBufferSamples = 480;
constexpr std::int64_t kBufferNs = 10'000'000;

double msOf(double samples) { return samples * 1000.0 / kWaveSampleRateHz; }
double periodsMs(std::int64_t periods) { return double(tickOffsetNs(periods)) / 1e6; }

// The start tones stamped from firstNs on, each ten periods, and the silence after them.
void pushStartTones(SquareWave& wave, std::int64_t firstNs) {
    for (std::size_t i = 0; i < kStartToneDivisors.size(); ++i) {
        wave.push({firstNs + tickOffsetNs(std::int64_t(10 * i)), kStartToneDivisors[i], true});
    }
    wave.push({firstNs + tickOffsetNs(120), 0, false});
}

// The stream as heard: the quiet before the device's first buffer, then the buffers.
std::vector<std::int16_t> renderBuffers(SquareWave& wave, std::int64_t firstCallNs, int buffers) {
    std::vector<std::int16_t> all(kBufferSamples, 0);
    std::array<std::int16_t, kBufferSamples> buffer{};
    for (int i = 0; i < buffers; ++i) {
        wave.render(buffer, firstCallNs + i * kBufferNs);
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    return all;
}

// Tones made while the device was still opening are played once it is, whole
// and joined; made in time, they are played at their moments.
TEST(SoundSquareWave, TheStartTonesComeOutWholeAndJoinedHoweverLateTheDeviceOpened) {
    for (const std::int64_t openedAfterNs : {std::int64_t(0), std::int64_t(30'000'000), std::int64_t(240'000'000)}) {
        SCOPED_TRACE(openedAfterNs);
        SquareWave wave;
        constexpr std::int64_t kFirstNs = 1'000'000'000;
        pushStartTones(wave, kFirstNs);
        const std::vector<std::int16_t> samples = renderBuffers(wave, kFirstNs + openedAfterNs, 60);
        const auto reading = readWave(samples, kWaveSampleRateHz, 8000);
        ASSERT_EQ(reading.stretches.size(), 12u);
        EXPECT_LE(reading.longestQuietSamples, 2) << "a gap between tones";
        EXPECT_NEAR(msOf(reading.offsetSample - reading.onsetSample), periodsMs(120), 0.05);
        for (std::size_t i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            const double expectedHz = double(kTimerClockHz) / kStartToneDivisors[i];
            EXPECT_NEAR(reading.stretches[i].frequencyHz, expectedHz, expectedHz * 0.01);
            EXPECT_NEAR(msOf(reading.stretches[i].endSample - reading.stretches[i].startSample), periodsMs(10), 0.05);
        }
    }
}

// A device later than the catch-up limit gets none of the tones made before:
// every later tone would lag with them.
TEST(SoundSquareWave, TonesOlderThanTheCatchUpLimitAreDroppedUnheard) {
    SquareWave wave;
    pushStartTones(wave, 1'000'000'000);
    const std::vector<std::int16_t> samples = renderBuffers(wave, 1'000'000'000 + 600'000'000, 40);
    for (const std::int16_t sample : samples) ASSERT_EQ(sample, 0);
}

}  // namespace
}  // namespace tallyvox::platform::windows
