// The cost of one audio callback: 240 samples (5 ms) of the square wave,
// with a change of pitch every 1.7 ms as the start tones make them.
#include <benchmark/benchmark.h>

#include <array>

#include "platform/posix/sound/square_wave_renderer.hpp"

namespace {

using tallyvox::platform::posix::SquareWaveRenderer;
using tallyvox::platform::posix::ToneChange;
using tallyvox::platform::posix::ToneChangeQueue;

void renderOneCallback(benchmark::State& state) {
    const auto divisor = std::uint16_t(state.range(0));
    ToneChangeQueue queue;
    SquareWaveRenderer renderer(queue);
    std::array<std::int16_t, 240> buffer{};
    std::int64_t nowNs = 0;
    for (auto _ : state) {
        for (int change = 0; change < 3; ++change) {
            queue.push(ToneChange{nowNs + change * 1'716'418, std::uint16_t(divisor + change % 2), true});
        }
        renderer.render(buffer, nowNs);
        benchmark::DoNotOptimize(buffer.data());
        nowNs += 5'000'000;
    }
}
BENCHMARK(renderOneCallback)->Arg(149)->Arg(1988)->Arg(36);

}  // namespace

BENCHMARK_MAIN();
