// The diff renderer on a recorded run: the form drawn from a blank screen,
// a frame that changes nothing, a page of listed entries, and the searching
// text as the item count runs up to a million. Counts the bytes and the writes
// (one per frame that sends anything) that reach the terminal, at each
// colour depth (16 palette colours, the 256-colour palette, 24-bit).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/posix/terminal/screen_renderer.hpp"
#include "platform/sim/sim_platform.hpp"
#include "run/run_program.hpp"

namespace {

using tallyvox::platform::Cell;
using tallyvox::platform::Frame;
using tallyvox::platform::posix::ColourDepth;
using tallyvox::platform::posix::ScreenRenderer;
using tallyvox::platform::posix::TerminalSize;
namespace esc = tallyvox::platform::posix::esc;

// The frames the console presents from the start of a run to the first entry prompt.
std::vector<Frame> recordedFormFrames() {
    tallyvox::platform::sim::SimPlatform sim;
    try {
        tallyvox::run::runProgram(sim);
    } catch (const tallyvox::platform::sim::SimStuck&) {
        // waits for the answer file name: the form is drawn
    }
    return sim.display_.frames;
}

void writeText(Frame& frame, int row, int column, std::string_view text, std::uint8_t colour) {
    for (const char c : text) frame.cells[std::size_t(row - 1)][std::size_t(column++ - 1)] = Cell{std::uint8_t(c), colour};
}

// The benchmark's argument: 16, 256 or 24 (bit) colours.
ColourDepth depthOf(const benchmark::State& state) {
    switch (state.range(0)) {
    case 256: return ColourDepth::Palette256;
    case 24: return ColourDepth::TrueColour;
    default: return ColourDepth::Sixteen;
    }
}

struct Sent {
    std::size_t bytes = 0;
    std::size_t writes = 0;
    void add(const std::string& out) {
        bytes += out.size();
        writes += out.empty() ? 0 : 1;
    }
};

void report(benchmark::State& state, const Sent& sent, std::size_t frames) {
    state.counters["bytes_per_frame"] = double(sent.bytes) / double(frames);
    state.counters["writes_per_frame"] = double(sent.writes) / double(frames);
}

void BM_FormFromBlank(benchmark::State& state) {
    const Frame form = recordedFormFrames().back();
    std::string out;
    Sent sent;
    std::size_t frames = 0;
    for (auto _ : state) {
        ScreenRenderer renderer(esc::CursorStyles::Decscusr, depthOf(state));
        out.clear();
        renderer.render(form, TerminalSize{}, out);
        benchmark::DoNotOptimize(out.data());
        sent.add(out);
        ++frames;
    }
    report(state, sent, frames);
}
BENCHMARK(BM_FormFromBlank)->ArgName("colours")->Arg(16)->Arg(256)->Arg(24);

void BM_UnchangedFrame(benchmark::State& state) {
    const Frame form = recordedFormFrames().back();
    ScreenRenderer renderer(esc::CursorStyles::Decscusr, depthOf(state));
    std::string out;
    renderer.render(form, TerminalSize{}, out);
    Sent sent;
    std::size_t frames = 0;
    for (auto _ : state) {
        out.clear();
        renderer.render(form, TerminalSize{}, out);
        benchmark::DoNotOptimize(out.data());
        sent.add(out);
        ++frames;
    }
    report(state, sent, frames);
}
BENCHMARK(BM_UnchangedFrame)->ArgName("colours")->Arg(16)->Arg(256)->Arg(24);

// Every frame the console presented while it drew the form, replayed in order.
void BM_RecordedForm(benchmark::State& state) {
    const std::vector<Frame> frames = recordedFormFrames();
    std::string out;
    Sent sent;
    std::size_t count = 0;
    for (auto _ : state) {
        ScreenRenderer renderer(esc::CursorStyles::Decscusr, depthOf(state));
        for (const Frame& frame : frames) {
            out.clear();
            renderer.render(frame, TerminalSize{}, out);
            sent.add(out);
            ++count;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["frames_in_run"] = double(frames.size());
    report(state, sent, count);
}
BENCHMARK(BM_RecordedForm)->ArgName("colours")->Arg(16)->Arg(256)->Arg(24);

// A page of twelve entries, one frame each, then the page cleared.
void BM_EntryPage(benchmark::State& state) {
    Frame frame = recordedFormFrames().back();
    frame.cursorShape = tallyvox::platform::CursorShape::Hidden;
    ScreenRenderer renderer(esc::CursorStyles::Decscusr, depthOf(state));
    std::string out;
    renderer.render(frame, TerminalSize{}, out);
    const Frame empty = frame;
    Sent sent;
    std::size_t frames = 0;
    for (auto _ : state) {
        for (int entry = 0; entry < 12; ++entry) {
            char line[64];
            std::snprintf(line, sizeof line, "From: CALLER NUMBER %02d          08-%02d-90 10:%02d", entry, entry + 1, entry);
            writeText(frame, 9 + entry, 3, line, 0x0E);
            out.clear();
            renderer.render(frame, TerminalSize{}, out);
            sent.add(out);
            ++frames;
        }
        frame = empty;
        out.clear();
        renderer.render(frame, TerminalSize{}, out);
        sent.add(out);
        ++frames;
    }
    report(state, sent, frames);
}
BENCHMARK(BM_EntryPage)->ArgName("colours")->Arg(16)->Arg(256)->Arg(24);

// The searching text with its count, one frame per item up to a million: the
// worst case, since the console presents at most 60 of them a second.
void BM_SearchingText(benchmark::State& state) {
    Frame frame = recordedFormFrames().back();
    frame.cursorShape = tallyvox::platform::CursorShape::Hidden;
    ScreenRenderer renderer(esc::CursorStyles::Decscusr, depthOf(state));
    std::string out;
    renderer.render(frame, TerminalSize{}, out);
    Sent sent;
    std::size_t frames = 0;
    int item = 0;
    for (auto _ : state) {
        char line[48];
        std::snprintf(line, sizeof line, "Searching ... item %7d", item);
        item = item == 1'000'000 ? 0 : item + 1;
        writeText(frame, 21, 3, line, 0x0F);
        out.clear();
        renderer.render(frame, TerminalSize{}, out);
        benchmark::DoNotOptimize(out.data());
        sent.add(out);
        ++frames;
    }
    report(state, sent, frames);
}
BENCHMARK(BM_SearchingText)->ArgName("colours")->Arg(16)->Arg(256)->Arg(24);

}  // namespace

BENCHMARK_MAIN();
