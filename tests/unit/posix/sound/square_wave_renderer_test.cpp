#include "platform/posix/sound/square_wave_renderer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/posix/sound/posix_tone_timer.hpp"
#include "unit/posix/start_tones_check.hpp"
#include "unit/posix/wave_analysis.hpp"

namespace tallyvox::platform::posix {
namespace {

using testing::bursts;
using testing::kStartToneHz;
using testing::readWave;
using testing::samplesToMs;
using testing::soundingHz;

constexpr int kRate = kAudioSampleRateHz;
constexpr std::size_t kCallSamples = 240;  // 5 ms
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kChangesFromNs = 1'000 * kMs;  // the first change, after the stream has run a while

std::uint16_t divisorOf(int frequencyHz) { return std::uint16_t(1193180 / frequencyHz); }
double periodMs(std::int64_t periods) { return double(tickOffsetNs(periods)) / kMs; }

// When the audio callback comes: the k-th call's monotonic time.
struct CallPattern {
    const char* name;
    std::function<std::int64_t(std::int64_t)> callNs;
};

const CallPattern kPatterns[] = {
    {"steady", [](std::int64_t k) { return k * 5 * kMs; }},
    {"four calls at once every 20 ms", [](std::int64_t k) { return (k / 4) * 20 * kMs + (k % 4) * 10'000; }},
    {"jittering by up to 1 ms", [](std::int64_t k) { return k * 5 * kMs + ((k * 7919) % 2001 - 1000) * 1'000; }},
};

// The renderer fed as the audio callback would feed it: each change reaches the
// queue a little after its moment, as the timer thread wakes a little late.
// The callback comes once the device is ready: no call before readyAtNs, and
// until then the line is silent.
struct Stream {
    ToneChangeQueue queue;
    SquareWaveRenderer renderer{queue};
    std::int64_t readyAtNs = 0;
    std::vector<std::int16_t> wave;
    struct Call {
        std::int64_t atNs;
        std::size_t firstSample;
    };
    std::vector<Call> calls;

    void run(const CallPattern& pattern, std::vector<ToneChange> changes, std::int64_t untilNs,
             std::int64_t pushLatenessNs = 300'000) {
        std::size_t next = 0;
        std::array<std::int16_t, kCallSamples> buffer{};
        for (std::int64_t k = 0;; ++k) {
            const std::int64_t atNs = pattern.callNs(k);
            if (atNs > untilNs) break;
            while (next < changes.size() && changes[next].timeNs + pushLatenessNs <= atNs) queue.push(changes[next++]);
            if (atNs < readyAtNs) {
                if (wave.empty()) wave.assign(kCallSamples, 0);
                continue;
            }
            calls.push_back(Call{atNs, wave.size()});
            renderer.render(buffer, atNs);
            wave.insert(wave.end(), buffer.begin(), buffer.end());
        }
    }
    // The monotonic time at which a sample left the callback.
    double sampleLeftAtNs(double sample) const {
        const Call* found = &calls.front();
        for (const Call& call : calls) {
            if (double(call.firstSample) <= sample) found = &call;
        }
        return double(found->atNs);
    }
};

std::vector<ToneChange> startToneChanges() {
    std::vector<ToneChange> changes;
    for (std::size_t i = 0; i < kStartToneHz.size(); ++i) {
        changes.push_back(ToneChange{kChangesFromNs + tickOffsetNs(std::int64_t(10 * i)), divisorOf(kStartToneHz[i]), true});
    }
    changes.push_back(ToneChange{kChangesFromNs + tickOffsetNs(120), 0, false});
    return changes;
}

TEST(SquareWaveRenderer, StartTonesComeOutAsTwelveJoinedStretchesOfTheirPitches) {
    for (const CallPattern& pattern : kPatterns) {
        SCOPED_TRACE(pattern.name);
        Stream stream;
        stream.run(pattern, startToneChanges(), kChangesFromNs + 400 * kMs);
        const auto reading = readWave(stream.wave, kRate, 8000);
        ASSERT_TRUE(reading.sounds);
        ASSERT_EQ(reading.stretches.size(), kStartToneHz.size());
        EXPECT_NEAR(samplesToMs(reading.offsetSample - reading.onsetSample, kRate), periodMs(120), 0.05);
        EXPECT_LE(reading.longestQuietSamples, 2) << "a gap between the tones";
        for (std::size_t i = 0; i < kStartToneHz.size(); ++i) {
            const auto& stretch = reading.stretches[i];
            const double startMs = samplesToMs(stretch.startSample - reading.onsetSample, kRate);
            const double lengthMs = samplesToMs(stretch.endSample - stretch.startSample, kRate);
            EXPECT_NEAR(stretch.frequencyHz, soundingHz(kStartToneHz[i]), soundingHz(kStartToneHz[i]) * 0.01) << i;
            EXPECT_NEAR(startMs, periodMs(std::int64_t(10 * i)), 0.5) << i;
            EXPECT_NEAR(lengthMs, periodMs(10), 0.5) << i;
        }
        // A fixed short latency: the first tone leaves the callback soon after it was due.
        const double latencyMs = (stream.sampleLeftAtNs(reading.onsetSample) - double(kChangesFromNs)) / kMs;
        EXPECT_GE(latencyMs, 0.0);
        EXPECT_LE(latencyMs, 30.0);
    }
}

TEST(SquareWaveRenderer, StartTonesDueBeforeTheDeviceIsReadySoundWholeAndTheLagEndsInTheNextSilence) {
    struct Case {
        std::int64_t readyAfterMs;  // after the first tone was due
        std::size_t firstHeard;     // the first start tone heard
    };
    // Ready 300 ms after: the tones more than 250 ms old at the first call are dropped.
    const Case cases[] = {{0, 0}, {20, 0}, {100, 0}, {300, 3}};
    // After the start tones and a silence, the entry tone: on time again.
    const std::int64_t entryToneNs = kChangesFromNs + 700 * kMs;
    std::vector<ToneChange> changes = startToneChanges();
    changes.push_back({entryToneNs, divisorOf(500), true});
    changes.push_back({entryToneNs + tickOffsetNs(16), 0, false});
    for (const CallPattern& pattern : kPatterns) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pattern.name) + ", ready " + std::to_string(c.readyAfterMs) + " ms after");
            Stream stream;
            stream.readyAtNs = kChangesFromNs + c.readyAfterMs * kMs;
            stream.run(pattern, changes, entryToneNs + 200 * kMs);
            const auto parts = bursts(stream.wave, kRate);
            ASSERT_EQ(parts.size(), 2u);

            const auto tones = readWave(parts[0], kRate, 8000);
            const std::size_t heard = kStartToneHz.size() - c.firstHeard;
            ASSERT_EQ(tones.stretches.size(), heard);
            EXPECT_LE(tones.longestQuietSamples, 2) << "a gap between the tones";
            EXPECT_NEAR(samplesToMs(tones.offsetSample - tones.onsetSample, kRate), periodMs(std::int64_t(10 * heard)),
                        0.05);
            for (std::size_t i = 0; i < heard; ++i) {
                const int hz = kStartToneHz[c.firstHeard + i];
                const auto& stretch = tones.stretches[i];
                EXPECT_NEAR(stretch.frequencyHz, soundingHz(hz), soundingHz(hz) * 0.01) << hz;
                EXPECT_NEAR(samplesToMs(stretch.startSample - tones.onsetSample, kRate),
                            periodMs(std::int64_t(10 * i)), 0.5)
                    << hz;
                EXPECT_NEAR(samplesToMs(stretch.endSample - stretch.startSample, kRate), periodMs(10), 0.5) << hz;
            }
            // The first tone heard leaves with the first call, late by no more than the opening took.
            const std::size_t partStart = std::size_t(parts[0].data() - stream.wave.data());
            const double firstDueNs = double(kChangesFromNs + tickOffsetNs(std::int64_t(10 * c.firstHeard)));
            const double firstLeftNs = stream.sampleLeftAtNs(double(partStart) + tones.onsetSample);
            if (c.readyAfterMs > 0) {
                EXPECT_EQ(firstLeftNs, double(stream.calls.front().atNs));
            }
            EXPECT_LE(firstLeftNs - firstDueNs, double((c.readyAfterMs + 30) * kMs));
            EXPECT_LE(firstLeftNs - firstDueNs, double(RendererSettings{}.catchUpLimitNs));

            const auto entry = readWave(parts[1], kRate, 8000);
            ASSERT_TRUE(entry.sounds);
            EXPECT_NEAR(samplesToMs(entry.offsetSample - entry.onsetSample, kRate), periodMs(16), 0.05);
            const std::size_t entryStart = std::size_t(parts[1].data() - stream.wave.data());
            const double entryLatencyMs =
                (stream.sampleLeftAtNs(double(entryStart) + entry.onsetSample) - double(entryToneNs)) / kMs;
            EXPECT_GE(entryLatencyMs, 0.0);
            EXPECT_LE(entryLatencyMs, 30.0) << "the lag outlived the silence";
        }
    }
}

TEST(SquareWaveRenderer, LengthsComeOutToTheSample) {
    struct Case {
        const char* what;
        std::int64_t lengthNs;
        int frequencyHz;
    };
    const Case cases[] = {
        {"the one-period tick", tickOffsetNs(1), 1000},
        {"a cut between two ticks", 7'300'000, 500},
        {"the entry tone", tickOffsetNs(16), 500},
        {"the first closing tone", tickOffsetNs(6), 500},
        {"a low tone", tickOffsetNs(30), 37},
    };
    for (const Case& c : cases) {
        Stream stream;
        stream.run(kPatterns[0],
                   {{kChangesFromNs, divisorOf(c.frequencyHz), true}, {kChangesFromNs + c.lengthNs, 0, false}},
                   kChangesFromNs + 200 * kMs);
        const auto reading = readWave(stream.wave, kRate, 8000);
        ASSERT_TRUE(reading.sounds) << c.what;
        EXPECT_NEAR(samplesToMs(reading.offsetSample - reading.onsetSample, kRate), double(c.lengthNs) / kMs, 0.02)
            << c.what;
    }
}

TEST(SquareWaveRenderer, PitchesAcrossTheRange) {
    const int frequencies[] = {37, 100, 440, 1000, 2000, 5000, 8000, 12000};
    for (const int hz : frequencies) {
        Stream stream;
        stream.run(kPatterns[0], {{kChangesFromNs, divisorOf(hz), true}, {kChangesFromNs + 300 * kMs, 0, false}},
                   kChangesFromNs + 400 * kMs);
        const auto reading = readWave(stream.wave, kRate, 8000);
        ASSERT_EQ(reading.stretches.size(), 1u) << hz;
        EXPECT_NEAR(reading.stretches[0].frequencyHz, soundingHz(hz), soundingHz(hz) * 0.002) << hz;
    }
}

TEST(SquareWaveRenderer, PitchesAboveWhatTheStreamCarriesAreSilent) {
    Stream stream;
    stream.run(kPatterns[0], {{kChangesFromNs, divisorOf(32767), true}, {kChangesFromNs + 50 * kMs, 0, false}},
               kChangesFromNs + 100 * kMs);
    EXPECT_FALSE(readWave(stream.wave, kRate, 8000).sounds);
}

// The power of one frequency in a Hann-windowed stretch of the wave.
double powerAt(std::span<const std::int16_t> wave, double frequencyHz) {
    const double step = 2 * std::numbers::pi * frequencyHz / kRate;
    double re = 0, im = 0;
    for (std::size_t n = 0; n < wave.size(); ++n) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(n) / double(wave.size() - 1));
        re += window * wave[n] * std::cos(step * double(n));
        im += window * wave[n] * std::sin(step * double(n));
    }
    return re * re + im * im;
}

TEST(SquareWaveRenderer, EdgesAreSoftenedEnoughNotToAliasAt8000Hz) {
    Stream stream;
    stream.run(kPatterns[0], {{kChangesFromNs, divisorOf(8000), true}}, kChangesFromNs + 700 * kMs);
    const std::span wave = std::span(stream.wave).last(kRate / 2);  // half a second, well inside the tone
    const double fundamentalHz = soundingHz(8000);
    const double fundamental = powerAt(wave, fundamentalHz);
    // Harmonics above 24 kHz fold back into the band. The 5th lands 48 Hz below
    // the tone and the 7th 47 Hz above it; a plain square wave has them at -14 dB
    // and -17 dB. (The 3rd folds to just under 24 kHz, beyond hearing.)
    for (const int harmonic : {5, 7, 11, 13}) {
        const double hz = harmonic * fundamentalHz;
        const double foldedHz = std::abs(hz - std::round(hz / kRate) * kRate);
        const double relativeDb = 10 * std::log10(powerAt(wave, foldedHz) / fundamental);
        EXPECT_LT(relativeDb, -30.0) << "harmonic " << harmonic << " folded to " << foldedHz << " Hz";
    }
}

TEST(SquareWaveRenderer, LateChangesSoundAtOnceRatherThanNever) {
    Stream stream;
    // Each change reaches the queue 100 ms after its moment, long after its sample went out.
    stream.run(kPatterns[0], {{kChangesFromNs, divisorOf(1000), true}, {kChangesFromNs + 20 * kMs, 0, false}},
               kChangesFromNs + 300 * kMs, 100 * kMs);
    const auto reading = readWave(stream.wave, kRate, 8000);
    ASSERT_TRUE(reading.sounds);
    const double onsetCallNs = stream.sampleLeftAtNs(reading.onsetSample);
    EXPECT_GE(onsetCallNs, double(kChangesFromNs + 100 * kMs));
    EXPECT_LE(onsetCallNs, double(kChangesFromNs + 110 * kMs));
    EXPECT_NEAR(samplesToMs(reading.offsetSample - reading.onsetSample, kRate), 20.0, 5.0);
}

TEST(SquareWaveRenderer, AFullQueueStillEndsInTheLastState) {
    ToneChangeQueue queue;
    SquareWaveRenderer renderer(queue);
    std::array<std::int16_t, kCallSamples> buffer{};
    renderer.render(buffer, 0);
    // Far more changes than the ring holds, with no callback between them: the last one is off.
    for (std::size_t i = 0; i < 3 * ToneChangeQueue::kCapacity; ++i) {
        queue.push(ToneChange{std::int64_t(i) * 1000, divisorOf(1000), i % 2 == 0});
    }
    for (int call = 1; call < 400; ++call) renderer.render(buffer, call * 5 * kMs);
    for (const std::int16_t sample : buffer) EXPECT_EQ(sample, 0);
    EXPECT_EQ(queue.front(), nullptr);
}

}  // namespace
}  // namespace tallyvox::platform::posix
