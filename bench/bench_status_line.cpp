// The result output's searching text, written after every item read: over
// itself on the console's cells (where it changes nothing and presents
// nothing) and to a redirected standard output (where every one goes out).
#include <benchmark/benchmark.h>

#include "devices/printer_channel.hpp"
#include "platform/sim/sim_platform.hpp"
#include "scan/result_output.hpp"
#include "screen/text_console.hpp"

namespace {

using namespace tallyvox;

struct OutputOnSim {
    explicit OutputOnSim(screen::ConsoleRouting routing) : console(sim, routing), printer(sim.printer_) {
        console.clearScreen();
        if (!routing.outputIsConsole) sim.streams_.redirectOutput();
    }
    platform::sim::SimPlatform sim;
    screen::TextConsole console;
    devices::PrinterChannel printer;
    scan::ScanRequest request;
    scan::ResultOutput output{console, printer, request};
};

void searchingTextOnTheScreen(benchmark::State& state) {
    OutputOnSim at({true, true});
    at.output.noteLineRead();
    const std::size_t framesBefore = at.sim.display_.frames.size();
    for (auto _ : state) at.output.noteLineRead();
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_presented"] = double(at.sim.display_.frames.size() - framesBefore);
}
BENCHMARK(searchingTextOnTheScreen);

// The same text written over itself by the console alone: the cells compared, none stored.
void aTextOverItselfOnTheScreen(benchmark::State& state) {
    OutputOnSim at({true, true});
    const std::size_t framesBefore = at.sim.display_.frames.size();
    for (auto _ : state) {
        at.console.moveCursor(21, 3);
        at.console.setColors(11, 0);
        at.console.writeText(scan::kSearchingText);
        at.console.endLine();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_presented"] = double(at.sim.display_.frames.size() - framesBefore);
}
BENCHMARK(aTextOverItselfOnTheScreen);

void searchingTextToARedirectedOutput(benchmark::State& state) {
    OutputOnSim at({true, false});
    for (auto _ : state) {
        at.output.noteLineRead();
        if (at.sim.streams_.output.size() > (1u << 20)) at.sim.streams_.output.clear();  // the stream takes the bytes
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(searchingTextToARedirectedOutput);

}  // namespace

BENCHMARK_MAIN();
