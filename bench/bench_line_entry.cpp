// The line entry on the simulated platform: a full entry of 255 characters
// typed ahead (placed in groups of 16, one redraw each) against the same
// characters typed one at a time, and the worst redraw: every character
// inserted at the start, so each one rewrites the whole entry behind it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/sim/sim_platform.hpp"
#include "screen/text_console.hpp"

namespace {

using tallyvox::platform::PcKey;

constexpr int kFullEntry = 255;
constexpr std::int64_t kKeyIntervalNs = 50'000'000;  // 20 keys a second: each key its own group

void runEntry(benchmark::State& state, bool typedAhead, bool insertAtStart) {
    for (auto _ : state) {
        state.PauseTiming();
        tallyvox::platform::sim::SimPlatform sim;
        tallyvox::screen::TextConsole console(sim, {});
        console.clearScreen();
        console.moveCursor(20, 1);
        std::int64_t atNs = 0;
        for (int i = 0; i < kFullEntry; ++i) {
            if (!typedAhead) atNs += kKeyIntervalNs;
            // Home switches insert mode off, so Ins comes after it every time.
            if (insertAtStart) sim.keyboard_.press(PcKey{224, 71}, atNs);  // Home
            if (insertAtStart) sim.keyboard_.press(PcKey{224, 82}, atNs);  // Ins
            sim.keyboard_.press(PcKey{std::uint8_t('a' + i % 26), 0}, atNs);
        }
        sim.keyboard_.press(PcKey{13, 28}, atNs + kKeyIntervalNs);
        state.ResumeTiming();
        benchmark::DoNotOptimize(console.readEntry());
    }
    state.SetItemsProcessed(state.iterations() * kFullEntry);
}

void typedAhead(benchmark::State& state) { runEntry(state, true, false); }
void oneKeyAtATime(benchmark::State& state) { runEntry(state, false, false); }
void insertedAtTheStartOneAtATime(benchmark::State& state) { runEntry(state, false, true); }

BENCHMARK(typedAhead);
BENCHMARK(oneKeyAtATime);
BENCHMARK(insertedAtTheStartOneAtATime);

}  // namespace

BENCHMARK_MAIN();
