// The scan of a generated answer file of CR LF lines with an entry every 13
// lines: through the channel alone, and through the whole program on the
// simulated platform (View mode, no entry selected), on 10 MB, 100 MB and 1 GB.
// The simulated time costs no waiting, so the figures are the scan's alone, size
// by size. Each result carries the time of `grep -c '^From:'` on the same file
// and the ratio of the two.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/answer_file_generator.hpp"
#include "devices/answer_file_channel.hpp"
#include "devices/line_stops.hpp"
#include "platform/posix/files/posix_files.hpp"
#include "platform/sim/sim_platform.hpp"
#include "run/run_program.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBytesPerMb = 1024 * 1024;

struct Fixture {
    std::filesystem::path directory;
    std::filesystem::path file;
    std::size_t bytes = 0;
    std::size_t entries = 0;
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One run of grep on the file; the count is checked against the generator's.
double timeGrep(const std::filesystem::path& file, std::size_t expectedCount) {
    const std::string command = "grep -c '^From:' '" + file.string() + "'";
    const auto start = Clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    unsigned long count = 0;
    const int scanned = std::fscanf(pipe, "%lu", &count);
    ::pclose(pipe);
    const double seconds = secondsSince(start);
    if (scanned != 1 || count != expectedCount) std::fprintf(stderr, "grep counted %lu\n", count);
    return seconds;
}

// One generated file per size, made on first use and removed at exit; nullptr
// when the disk has no room for it.
const Fixture* fixtureOf(std::size_t megabytes) {
    static std::map<std::size_t, Fixture> fixtures;
    static struct Cleanup {
        ~Cleanup() {
            for (const auto& [size, fixture] : fixtures) std::filesystem::remove_all(fixture.directory);
        }
    } cleanup;
    if (const auto found = fixtures.find(megabytes); found != fixtures.end()) return &found->second;
    if (!tallyvox::bench::roomFor("/tmp", megabytes)) return nullptr;
    auto& fixture = fixtures[megabytes];
    char pattern[] = "/tmp/tallyvox-bench-XXXXXX";
    fixture.directory = ::mkdtemp(pattern);
    fixture.file = fixture.directory / "ANSWERS.TXT";
    fixture.entries = tallyvox::bench::AnswerFileWriter(fixture.file).writeEntries(megabytes * kBytesPerMb);
    fixture.bytes = std::filesystem::file_size(fixture.file);
    timeGrep(fixture.file, fixture.entries);  // the file in the page cache for everyone
    return &fixture;
}

long peakResidentKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The machine is shared and its speed drifts, so grep runs once after every
// scan, not timed with it, and the two sums are compared.
struct Timings {
    double scanSeconds = 0;
    double grepSeconds = 0;
};

void reportAgainstGrep(benchmark::State& state, const Fixture& fixture, const Timings& timings,
                       long residentBeforeKb) {
    const auto iterations = double(state.iterations());
    state.SetBytesProcessed(std::int64_t(fixture.bytes) * state.iterations());
    state.counters["grep_ms"] = timings.grepSeconds / iterations * 1e3;
    state.counters["x_grep"] = timings.scanSeconds / timings.grepSeconds;  // the goal: at most 1.0
    state.counters["ms_per_100MB"] = timings.scanSeconds / iterations * 1e3 * 100 * kBytesPerMb / double(fixture.bytes);
    state.counters["peak_rss_growth_kB"] = double(peakResidentKb() - residentBeforeKb);
}

// Marking the line stops of a window of answer-file bytes, each way this
// machine runs: which one pays.
void markLineStopsBy(benchmark::State& state) {
    const std::vector<tallyvox::devices::LineStopMarking> ways = tallyvox::devices::availableLineStopMarkings();
    if (std::size_t(state.range(0)) >= ways.size()) {
        state.SkipWithError("not on this machine");
        return;
    }
    const auto& way = ways[std::size_t(state.range(0))];
    state.SetLabel(way.name);
    const Fixture* fixture = fixtureOf(10);
    std::vector<std::uint8_t> window(tallyvox::devices::kWindowBytes);
    std::ifstream(fixture->file, std::ios::binary).read(reinterpret_cast<char*>(window.data()), std::streamsize(window.size()));
    std::vector<std::uint64_t> marks(window.size() / tallyvox::devices::kMarkChunkBytes);
    for (auto _ : state) {
        way.mark(window.data(), 0, marks.size(), marks.data());
        benchmark::DoNotOptimize(marks.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(window.size()) * state.iterations());
}
BENCHMARK(markLineStopsBy)->DenseRange(0, 2);

// The platform's part alone: the file read in the channel's 512-byte blocks.
void readBlocksThroughTheFiles(benchmark::State& state) {
    const Fixture* fixture = fixtureOf(std::size_t(state.range(0)));
    if (fixture == nullptr) {
        state.SkipWithError("not enough free space for the answer file");
        return;
    }
    for (auto _ : state) {
        tallyvox::platform::posix::PosixFiles files;
        const auto handle = std::get<tallyvox::platform::FileHandle>(files.openForReading(fixture->file.string()));
        std::uint8_t block[512];
        std::size_t total = 0;
        while (const std::size_t got = std::get<std::size_t>(files.read(handle, block))) total += got;
        files.close(handle);
        if (total != fixture->bytes) state.SkipWithError("the blocks missed bytes");
    }
    state.SetBytesProcessed(std::int64_t(fixture->bytes) * state.iterations());
}
BENCHMARK(readBlocksThroughTheFiles)->Arg(100)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The loop of the scan driver on the channel alone: the end test, the
// candidate, and for an entry the date line.
void scanThroughTheChannel(benchmark::State& state) {
    const Fixture* found = fixtureOf(std::size_t(state.range(0)));
    if (found == nullptr) {
        state.SkipWithError("not enough free space for the answer file");
        return;
    }
    const Fixture& fixture = *found;
    const long residentBeforeKb = peakResidentKb();
    Timings timings;
    for (auto _ : state) {
        const auto start = Clock::now();
        tallyvox::platform::posix::PosixFiles files;
        tallyvox::platform::sim::VirtualTime time;
        tallyvox::platform::sim::SimKeyboard keyboard(time);
        tallyvox::devices::AnswerFileChannel channel(files, keyboard);
        channel.openAnswerFile(fixture.file.string(), 1);
        std::size_t entries = 0;
        std::string fromLine;  // kept across the loop, as the driver keeps it
        while (channel.atEnd(1) == 0) {
            const std::string_view candidate = channel.readItemView(1);
            if (!candidate.starts_with("From:")) continue;
            tallyvox::devices::keepItem(candidate, fromLine);
            const std::string_view dateLine = channel.readItemView(1);
            benchmark::DoNotOptimize(dateLine.data());
            ++entries;
        }
        channel.closeFile(1);
        timings.scanSeconds += secondsSince(start);
        if (entries != fixture.entries) state.SkipWithError("the scan miscounted the entries");
        state.PauseTiming();
        timings.grepSeconds += timeGrep(fixture.file, fixture.entries);
        state.ResumeTiming();
    }
    reportAgainstGrep(state, fixture, timings, residentBeforeKb);
}
BENCHMARK(scanThroughTheChannel)->Arg(10)->Arg(100)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The whole program on the simulated platform: the form typed in, the scan by
// the driver's own loop, the count line. Nothing is selected.
void scanThroughTheProgram(benchmark::State& state) {
    const Fixture* found = fixtureOf(std::size_t(state.range(0)));
    if (found == nullptr) {
        state.SkipWithError("not enough free space for the answer file");
        return;
    }
    const Fixture& fixture = *found;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(fixture.directory);
    const long residentBeforeKb = peakResidentKb();
    Timings timings;
    for (auto _ : state) {
        tallyvox::platform::sim::SimPlatform platform;
        platform.keyboard_.type("answers.txt\r12-31-99\rV\r");
        const auto start = Clock::now();
        const int exitCode = tallyvox::run::runProgram(platform);
        timings.scanSeconds += secondsSince(start);
        if (exitCode != 0) state.SkipWithError("the run did not end normally");
        state.PauseTiming();
        timings.grepSeconds += timeGrep(fixture.file, fixture.entries);
        state.ResumeTiming();
    }
    std::filesystem::current_path(previous);
    reportAgainstGrep(state, fixture, timings, residentBeforeKb);
}
BENCHMARK(scanThroughTheProgram)->Arg(10)->Arg(100)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
