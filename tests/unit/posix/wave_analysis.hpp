// Reads a rendered square wave back: where it starts and stops, and the
// stretches of one pitch it is made of, measured on the samples alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace tallyvox::platform::posix::testing {

struct Stretch {
    double startSample = 0;
    double endSample = 0;
    double frequencyHz = 0;
};

struct WaveReading {
    bool sounds = false;
    double onsetSample = 0;   // where the wave first rises through half its amplitude
    double offsetSample = 0;  // where it last falls through half its amplitude
    std::vector<Stretch> stretches;
    int longestQuietSamples = 0;  // the longest run of near-silent samples between onset and offset
};

inline double crossingAt(std::span<const std::int16_t> wave, std::size_t before, double level) {
    const double a = std::abs(double(wave[before])) - level;
    const double b = std::abs(double(wave[before + 1])) - level;
    return double(before) + a / (a - b);
}

// A stretch of one pitch is a run of equal half periods between the zero
// crossings. Every new pitch starts a half cycle at the moment of its change,
// so the stretch began one half period before the first of its own crossings
// that lies at least a half period after the last crossing of the stretch before.
inline WaveReading readWave(std::span<const std::int16_t> wave, int sampleRateHz, double amplitude) {
    WaveReading reading;
    const double half = amplitude / 2;
    std::size_t first = 0;
    while (first < wave.size() && std::abs(double(wave[first])) < half) ++first;
    if (first == wave.size() || first == 0) return reading;
    std::size_t last = wave.size() - 1;
    while (std::abs(double(wave[last])) < half) --last;
    if (last + 1 >= wave.size()) return reading;
    reading.sounds = true;
    reading.onsetSample = crossingAt(wave, first - 1, half);
    reading.offsetSample = crossingAt(wave, last, half);

    int quiet = 0;
    for (std::size_t i = first; i <= last; ++i) {
        quiet = std::abs(double(wave[i])) < amplitude / 4 ? quiet + 1 : 0;
        reading.longestQuietSamples = std::max(reading.longestQuietSamples, quiet);
    }

    std::vector<double> crossings;
    for (std::size_t i = first; i < last; ++i) {
        if ((wave[i] > 0) != (wave[i + 1] > 0)) {
            crossings.push_back(double(i) + double(wave[i]) / double(wave[i] - wave[i + 1]));
        }
    }
    // Runs of half periods within 8 % of the run's mean (the crossings are read
    // to a tenth of a sample; neighbouring pitches differ by more than 10 %).
    struct Run {
        std::size_t firstCrossing, lastCrossing;
    };
    std::vector<Run> runs;
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        const double interval = crossings[i] - crossings[i - 1];
        bool continues = false;
        if (!runs.empty() && runs.back().lastCrossing == i - 1) {
            const Run& run = runs.back();
            const double mean = (crossings[run.lastCrossing] - crossings[run.firstCrossing]) /
                                double(run.lastCrossing - run.firstCrossing);
            continues = std::abs(interval / mean - 1) < 0.08;
        }
        if (continues) runs.back().lastCrossing = i;
        else runs.push_back(Run{i - 1, i});
    }
    std::erase_if(runs, [](const Run& run) { return run.lastCrossing - run.firstCrossing < 3; });

    double previousLastCrossing = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        // The run's crossings fitted to a lattice: least squares over crossing = phase + j x half period.
        const double count = double(run.lastCrossing - run.firstCrossing + 1);
        double sumJ = 0, sumC = 0, sumJJ = 0, sumJC = 0;
        for (std::size_t i = run.firstCrossing; i <= run.lastCrossing; ++i) {
            const double j = double(i - run.firstCrossing);
            sumJ += j;
            sumC += crossings[i];
            sumJJ += j * j;
            sumJC += j * crossings[i];
        }
        const double halfPeriod = (count * sumJC - sumJ * sumC) / (count * sumJJ - sumJ * sumJ);
        const double phase = (sumC - halfPeriod * sumJ) / count;
        Stretch stretch;
        stretch.frequencyHz = sampleRateHz / (2 * halfPeriod);
        if (r == 0) {
            stretch.startSample = reading.onsetSample;
        } else {
            const double earliest = previousLastCrossing + halfPeriod - 0.25;
            const double steps = std::ceil((earliest - phase) / halfPeriod);
            stretch.startSample = phase + steps * halfPeriod - halfPeriod;
            reading.stretches.back().endSample = stretch.startSample;
        }
        stretch.endSample = reading.offsetSample;
        reading.stretches.push_back(stretch);
        previousLastCrossing = crossings[run.lastCrossing];
    }
    return reading;
}

inline double samplesToMs(double samples, int sampleRateHz) { return samples * 1000.0 / sampleRateHz; }

// The stretches of sound in a wave, parted by at least 10 ms of silence.
inline std::vector<std::span<const std::int16_t>> bursts(std::span<const std::int16_t> wave, int sampleRateHz) {
    std::vector<std::span<const std::int16_t>> found;
    const std::size_t partingSamples = std::size_t(sampleRateHz / 100);
    std::size_t start = 0, quiet = partingSamples;
    bool inBurst = false;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        quiet = wave[i] == 0 ? quiet + 1 : 0;
        if (!inBurst && quiet == 0) {
            inBurst = true;
            start = i > 4 ? i - 4 : 0;
        } else if (inBurst && quiet == partingSamples) {
            inBurst = false;
            found.push_back(wave.subspan(start, i - start));
        }
    }
    return found;
}

}  // namespace tallyvox::platform::posix::testing
