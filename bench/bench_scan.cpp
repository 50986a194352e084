// The scan of a generated answer file of CR LF lines with an entry every 13
// lines: through the channel alone, and through the whole program on the
// simulated platform (View mode, no entry selected). Each result carries the
// time of `grep -c '^From:'` on the same file and the ratio of the two.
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

#include "devices/answer_file_channel.hpp"
#include "platform/posix/posix_files.hpp"
#include "platform/sim/sim_platform.hpp"
#include "scan/run_program.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBytesPerMb = 1024 * 1024;
constexpr int kLinesPerEntry = 13;

// Made-up callers, answers of varying length; the same file on every run.
class AnswerFileWriter {
public:
    explicit AnswerFileWriter(const std::filesystem::path& path) : out_(path, std::ios::binary) {}

    std::size_t writeEntries(std::size_t bytesWanted) {
        static constexpr std::string_view kNames[] = {"JOHN SMITH", "MARY JONES", "BOB MILLER", "SUE O'HARA",
                                                      "RANDY WILLIAMSON", "AL K", "PAT VAN DER BERG"};
        static constexpr std::string_view kQuestions[] = {
            "Q: What speed is your modem?", "Q: How did you hear about this board?", "Q: Age?",
            "Q: Which conferences do you read most often?", "Q: Comments for the sysop"};
        static constexpr std::string_view kAnswers[] = {
            "A: 2400", "A: A friend from the user group told me about it",
            "A: 9600 baud, a USRobotics Courier HST", "A: 34", "A: Programming, games and the swap shop",
            "A: Keep up the good work! The file section is the best in town."};
        std::size_t written = 0;
        while (written < bytesWanted) {
            line("From: " + std::string(kNames[next() % std::size(kNames)]) + " #" + std::to_string(entries_));
            char date[32];
            std::snprintf(date, sizeof date, "%02u-%02u-%02u %02u:%02u", next() % 12 + 1, next() % 28 + 1,
                          next() % 3 + 89, next() % 24, next() % 60);
            line(date);
            for (int i = 2; i < kLinesPerEntry; ++i)
                line(i % 2 == 0 ? kQuestions[next() % std::size(kQuestions)] : kAnswers[next() % std::size(kAnswers)]);
            ++entries_;
            written = bytes_;
        }
        return entries_;
    }

private:
    void line(std::string_view text) {
        out_ << text << "\r\n";
        bytes_ += text.size() + 2;
    }
    unsigned next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) & 0x7FFF;
    }

    std::ofstream out_;
    std::size_t bytes_ = 0;
    std::size_t entries_ = 0;
    unsigned state_ = 1990;
};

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

// One generated file per size, made on first use and removed at exit.
const Fixture& fixtureOf(std::size_t megabytes) {
    static std::map<std::size_t, Fixture> fixtures;
    static struct Cleanup {
        ~Cleanup() {
            for (const auto& [size, fixture] : fixtures) std::filesystem::remove_all(fixture.directory);
        }
    } cleanup;
    auto& fixture = fixtures[megabytes];
    if (fixture.bytes != 0) return fixture;
    char pattern[] = "/tmp/tallyvox-bench-XXXXXX";
    fixture.directory = ::mkdtemp(pattern);
    fixture.file = fixture.directory / "ANSWERS.TXT";
    fixture.entries = AnswerFileWriter(fixture.file).writeEntries(megabytes * kBytesPerMb);
    fixture.bytes = std::filesystem::file_size(fixture.file);
    timeGrep(fixture.file, fixture.entries);  // the file in the page cache for everyone
    return fixture;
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
    state.counters["x_grep"] = timings.scanSeconds / timings.grepSeconds;  // the goal: at most 1.5
    state.counters["peak_rss_growth_kB"] = double(peakResidentKb() - residentBeforeKb);
}

// The loop of the scan driver on the channel alone: the end test, the
// candidate, and for an entry the date line.
void scanThroughTheChannel(benchmark::State& state) {
    const Fixture& fixture = fixtureOf(std::size_t(state.range(0)));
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
BENCHMARK(scanThroughTheChannel)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The whole program on the simulated platform: the form typed in, the scan by
// the driver's own loop, the count line. Nothing is selected.
void scanThroughTheProgram(benchmark::State& state) {
    const Fixture& fixture = fixtureOf(std::size_t(state.range(0)));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(fixture.directory);
    const long residentBeforeKb = peakResidentKb();
    Timings timings;
    for (auto _ : state) {
        tallyvox::platform::sim::SimPlatform platform;
        platform.keyboard_.type("answers.txt\r12-31-99\rV\r");
        const auto start = Clock::now();
        const int exitCode = tallyvox::scan::runProgram(platform);
        timings.scanSeconds += secondsSince(start);
        if (exitCode != 0) state.SkipWithError("the run did not end normally");
        state.PauseTiming();
        timings.grepSeconds += timeGrep(fixture.file, fixture.entries);
        state.ResumeTiming();
    }
    std::filesystem::current_path(previous);
    reportAgainstGrep(state, fixture, timings, residentBeforeKb);
}
BENCHMARK(scanThroughTheProgram)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
