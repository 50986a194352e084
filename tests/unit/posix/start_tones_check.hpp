// The twelve start tones read back from a recorded burst of sound and held
// against how they must sound: each at its pitch, ten tone-timer periods long,
// one straight after the other.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "platform/platform.hpp"
#include "real_clock.hpp"
#include "screen/tone_engine.hpp"
#include "wave_analysis.hpp"

namespace tallyvox::platform::posix::testing {

inline constexpr std::array kStartToneHz = {8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 900, 800, 700, 600};
inline constexpr std::int64_t kStartTonePeriods = 10;  // 0.3 clock ticks

inline double soundingHz(int frequencyHz) { return double(kTimerClockHz) / screen::toneDivisor(frequencyHz); }

// A measured figure against what it should be: reported as a failure only when asked.
inline bool near(double measured, double expected, double tolerance, bool report, const std::string& what) {
    const bool ok = std::abs(measured - expected) <= tolerance;
    if (!ok && report) ADD_FAILURE() << what << ": " << measured << " instead of " << expected << " +- " << tolerance;
    return ok;
}

// Whether the burst is the twelve start tones, each within toleranceMs of its
// start and length; with report, every departure is a failure and the
// measurements are printed as a table.
inline bool holdsTheStartTones(std::span<const std::int16_t> burst, int sampleRateHz, double amplitude,
                               double toleranceMs, bool report) {
    const auto tones = readWave(burst, sampleRateHz, amplitude);
    if (tones.stretches.size() != kStartToneHz.size()) {
        if (report) ADD_FAILURE() << tones.stretches.size() << " start tones instead of 12";
        return false;
    }
    bool ok = near(tones.longestQuietSamples, 0, 2, report, "the longest gap in the start tones, in samples");
    if (report) std::printf("start tone  Hz (sounding)  measured Hz  start ms  length ms\n");
    for (std::size_t i = 0; i < kStartToneHz.size(); ++i) {
        const auto& stretch = tones.stretches[i];
        const double expectedHz = soundingHz(kStartToneHz[i]);
        const double startMs = samplesToMs(stretch.startSample - tones.onsetSample, sampleRateHz);
        const double lengthMs = samplesToMs(stretch.endSample - stretch.startSample, sampleRateHz);
        if (report) {
            std::printf("%10d  %13.1f  %11.1f  %8.3f  %9.3f\n", kStartToneHz[i], expectedHz, stretch.frequencyHz,
                        startMs, lengthMs);
        }
        const std::string tone = "start tone " + std::to_string(kStartToneHz[i]) + " Hz: ";
        ok &= near(stretch.frequencyHz, expectedHz, expectedHz * 0.01, report, tone + "frequency");
        ok &= near(startMs, periodsToMs(std::int64_t(i) * kStartTonePeriods), toleranceMs, report, tone + "start");
        ok &= near(lengthMs, periodsToMs(kStartTonePeriods), toleranceMs, report, tone + "length");
    }
    const double allMs = samplesToMs(tones.offsetSample - tones.onsetSample, sampleRateHz);
    ok &= near(allMs, periodsToMs(12 * kStartTonePeriods), toleranceMs, report, "the twelve start tones");
    if (report) std::printf("all twelve %.3f ms\n", allMs);
    return ok;
}

// Whether every stretch of the burst sounds at the pitch of a start tone, none
// at an earlier one than the stretch before: however a run was disturbed,
// nothing but the start tones, in their order, may come out.
inline bool soundsOnlyStartTonesInOrder(std::span<const std::int16_t> burst, int sampleRateHz, double amplitude) {
    std::size_t next = 0;
    for (const Stretch& stretch : readWave(burst, sampleRateHz, amplitude).stretches) {
        while (next < kStartToneHz.size() &&
               std::abs(stretch.frequencyHz / soundingHz(kStartToneHz[next]) - 1) > 0.01) {
            ++next;
        }
        if (next == kStartToneHz.size()) return false;
    }
    return true;
}

}  // namespace tallyvox::platform::posix::testing
