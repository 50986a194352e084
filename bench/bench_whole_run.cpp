// Whole runs of build/tallyvox as a user makes them: the three entries from
// standard input, standard output to /dev/null, on generated answer files of
// 10 MB, 100 MB and 1 GB (nothing selected). Headless (no controlling
// terminal), in a pseudo-terminal whose display draws the form, and in a
// pseudo-terminal that also takes the standard output, so the searching text
// goes to the screen. The scan's own cost is a run on the file less the same run
// on a one-entry file; it is set against `grep -c '^From:'` on the same file.
// Every figure is the best of its runs; peak memory is the program's own.
// Then the report for scripts on the same files, whole runs against grep.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/answer_file_generator.hpp"
#include "support/launch.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBytesPerMb = 1024 * 1024;
constexpr std::size_t kSizesMb[] = {10, 100, 1024};
constexpr const char* kEntries = "ANSWERS.TXT\r12-31-99\rV\r";  // no entry is on or after 12-31-99

enum class Display { Headless, Pty, PtyScreen };
constexpr const char* kDisplayNames[] = {"headless", "pty", "pty_screen"};

// ------------------------------------------------ the temporary directory

// Where the answer files lie; removed at exit, and by a signal that ends the run.
struct Scratch {
    std::filesystem::path directory;
    std::map<std::size_t, std::filesystem::path> answerFiles;  // by size in MB, 0 the one-entry file
};
Scratch scratch;
std::array<char, 4096> scratchDirectoryForSignals{};

void removeScratch() {
    if (!scratch.directory.empty()) std::filesystem::remove_all(scratch.directory);
}

extern "C" void removeScratchAndDie(int signal) {
    // Only what a signal handler may call: the files, then the directory.
    for (const char* name : {"/0/ANSWERS.TXT", "/10/ANSWERS.TXT", "/100/ANSWERS.TXT", "/1024/ANSWERS.TXT",
                             "/entries", "/0", "/10", "/100", "/1024", ""}) {
        char path[4200];
        std::size_t length = std::strlen(scratchDirectoryForSignals.data());
        std::memcpy(path, scratchDirectoryForSignals.data(), length);
        std::memcpy(path + length, name, std::strlen(name) + 1);
        if (::unlink(path) != 0) ::rmdir(path);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void makeScratch() {
    char pattern[] = "/tmp/tallyvox-whole-run-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    scratch.directory = pattern;
    std::strncpy(scratchDirectoryForSignals.data(), pattern, scratchDirectoryForSignals.size() - 1);
    std::atexit(removeScratch);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, removeScratchAndDie);
    std::FILE* entries = std::fopen((scratch.directory / "entries").c_str(), "wb");
    std::fputs(kEntries, entries);
    std::fclose(entries);
}

struct AnswerFile {
    std::filesystem::path path;
    std::size_t bytes = 0;
    std::size_t entries = 0;
};

// Sizes in MB; 0 is the file of one entry.
const AnswerFile* answerFileOf(std::size_t megabytes) {
    static std::map<std::size_t, AnswerFile> files;
    if (const auto found = files.find(megabytes); found != files.end()) return &found->second;
    if (!tallyvox::bench::roomFor(scratch.directory, megabytes)) return nullptr;
    const auto directory = scratch.directory / std::to_string(megabytes);
    std::filesystem::create_directory(directory);
    AnswerFile& file = files[megabytes];
    file.path = directory / "ANSWERS.TXT";
    file.entries = tallyvox::bench::AnswerFileWriter(file.path).writeEntries(megabytes == 0 ? 1 : megabytes * kBytesPerMb);
    file.bytes = std::filesystem::file_size(file.path);
    return &file;
}

// ------------------------------------------------------------- the runs

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system, every thread of the process
    long peakKb = 0;
    int status = 0;
};

double cpuSecondsOf(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The run's end: its time, CPU and peak memory from the kernel's account.
Run waitFor(pid_t child, Clock::time_point start) {
    Run run;
    rusage usage{};
    ::wait4(child, &run.status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.cpuSeconds = cpuSecondsOf(usage);
    return run;
}

// Standard input from the entries, in the answer file's directory; standard
// output to /dev/null unless the screen takes it. In a pseudo-terminal the
// program has its slave side as controlling terminal; the terminal's side
// reads whatever is drawn until the program has gone.
Run runProgram(Display display, const std::filesystem::path& directory) {
    const auto start = Clock::now();
    tallyvox::testing::LaunchPlan plan;
    plan.command = {TALLYVOX_BINARY};
    plan.environment = {{"TERM", "xterm-256color"}};
    plan.directory = directory.string();
    const int entries = ::open((scratch.directory / "entries").c_str(), O_RDONLY | O_CLOEXEC);
    plan.input = entries;
    if (display == Display::Headless) {
        const pid_t child = tallyvox::testing::launch(plan);
        ::close(entries);
        return waitFor(child, start);
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int terminal = -1, slave = -1;
    if (::openpty(&terminal, &slave, nullptr, nullptr, &size) != 0) {
        ::close(entries);
        std::fprintf(stderr, "no pseudo-terminal\n");
        return Run{};
    }
    // Neither side stays open in the program beyond its standard streams.
    ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    plan.controllingTerminal = slave;
    if (display == Display::PtyScreen) plan.output = plan.errors = slave;
    const pid_t child = tallyvox::testing::launch(plan);
    ::close(entries);
    ::close(slave);
    char drawn[65536];
    while (::read(terminal, drawn, sizeof drawn) > 0) {
    }
    Run run = waitFor(child, start);
    ::close(terminal);
    return run;
}

// The report for scripts on the file, nothing selected, its output to /dev/null.
Run runReport(const AnswerFile& file) {
    const auto start = Clock::now();
    tallyvox::testing::LaunchPlan plan;
    plan.command = {TALLYVOX_BINARY, "--since=12-31-99", file.path.string()};
    return waitFor(tallyvox::testing::launch(plan), start);
}

// grep with its output to a pipe (to /dev/null it would stop at the first match).
Run timeGrep(const AnswerFile& file) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return Run{};
    const auto start = Clock::now();
    tallyvox::testing::LaunchPlan plan;
    plan.command = {"grep", "-c", "^From:", file.path.string()};
    plan.output = pipeEnds[1];
    const pid_t child = tallyvox::testing::launch(plan);
    ::close(pipeEnds[1]);
    char count[64] = {};
    const ssize_t got = ::read(pipeEnds[0], count, sizeof count - 1);
    ::close(pipeEnds[0]);
    Run run = waitFor(child, start);
    if (got <= 0 || std::strtoul(count, nullptr, 10) != file.entries) std::fprintf(stderr, "grep miscounted\n");
    return run;
}

// ------------------------------------------------------------ the table

// The last entry's tone sounds while the scan begins, and the closing tone waits
// for it to end: the first stretch of every scan is hidden behind the tone, so a
// run on the file less a run on the one-entry file misses up to this much of the
// scan, whatever the file's size. The time the processor spends is not hidden:
// it gives the scan's cost size by size.
struct Figures {
    double ownSeconds = 0;     // best run on the file less best run on the one-entry file
    double grepSeconds = 0;    // best
    double ownCpuSeconds = 0;  // the same in processor time
    double grepCpuSeconds = 0;
    long peakKb = 0;  // largest of the runs on the file
};
std::map<std::pair<Display, std::size_t>, Figures> table;

int runsFor(std::size_t megabytes) { return megabytes <= 10 ? 9 : megabytes <= 100 ? 5 : 3; }

// The runs alternate (one-entry file, answer file, grep) so a drift of the
// shared machine's speed touches all three alike.
void wholeRun(benchmark::State& state, Display display, std::size_t megabytes) {
    const AnswerFile* file = answerFileOf(megabytes);
    const AnswerFile* oneEntry = answerFileOf(0);
    if (file == nullptr || oneEntry == nullptr) {
        state.SkipWithError("not enough free space for the answer file");
        for (auto _ : state) {
        }
        return;
    }
    timeGrep(*file);  // the file in the page cache for everyone
    Run best{1e9, 1e9, 0, 0}, bestOneEntry = best, bestGrep = best;
    const auto keepBest = [](Run& kept, const Run& run) {
        kept.seconds = std::min(kept.seconds, run.seconds);
        kept.cpuSeconds = std::min(kept.cpuSeconds, run.cpuSeconds);
        kept.peakKb = std::max(kept.peakKb, run.peakKb);
    };
    for (auto _ : state) {
        const Run baseline = runProgram(display, oneEntry->path.parent_path());
        const Run run = runProgram(display, file->path.parent_path());
        const Run grep = timeGrep(*file);
        if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0 || !WIFEXITED(baseline.status)) {
            state.SkipWithError("the program did not end normally");
            break;
        }
        keepBest(bestOneEntry, baseline);
        keepBest(best, run);
        keepBest(bestGrep, grep);
        state.SetIterationTime(run.seconds - baseline.seconds);
    }
    Figures& figures = table[{display, megabytes}];
    figures = {best.seconds - bestOneEntry.seconds, bestGrep.seconds, best.cpuSeconds - bestOneEntry.cpuSeconds,
               bestGrep.cpuSeconds, best.peakKb};
    state.counters["own_best_ms"] = figures.ownSeconds * 1e3;
    state.counters["grep_best_ms"] = figures.grepSeconds * 1e3;
    state.counters["x_grep"] = figures.ownSeconds / figures.grepSeconds;  // the goal: at most 1.0
    state.counters["own_cpu_ms"] = figures.ownCpuSeconds * 1e3;
    state.counters["x_grep_cpu"] = figures.ownCpuSeconds / figures.grepCpuSeconds;
    state.counters["peak_rss_kB"] = double(figures.peakKb);
}

// The report's whole run against grep, alternating as above. A run of the
// 1 GB file takes about a second with grep's, so every size gets nine: on a
// busy machine the best of three says more about the neighbours than the program.
constexpr int kReportRuns = 9;
struct ReportFigures {
    double seconds = 0, grepSeconds = 0, cpuSeconds = 0, grepCpuSeconds = 0;
    long peakKb = 0;
};
std::map<std::size_t, ReportFigures> reportTable;

void reportAgainstGrep(benchmark::State& state, std::size_t megabytes) {
    const AnswerFile* file = answerFileOf(megabytes);
    if (file == nullptr) {
        state.SkipWithError("not enough free space for the answer file");
        for (auto _ : state) {
        }
        return;
    }
    timeGrep(*file);
    ReportFigures best{1e9, 1e9, 1e9, 1e9, 0};
    for (auto _ : state) {
        const Run run = runReport(*file);
        const Run grep = timeGrep(*file);
        if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
            state.SkipWithError("the report did not end normally");
            break;
        }
        best.seconds = std::min(best.seconds, run.seconds);
        best.cpuSeconds = std::min(best.cpuSeconds, run.cpuSeconds);
        best.grepSeconds = std::min(best.grepSeconds, grep.seconds);
        best.grepCpuSeconds = std::min(best.grepCpuSeconds, grep.cpuSeconds);
        best.peakKb = std::max(best.peakKb, run.peakKb);
        state.SetIterationTime(run.seconds);
    }
    reportTable[megabytes] = best;
    state.counters["report_best_ms"] = best.seconds * 1e3;
    state.counters["grep_best_ms"] = best.grepSeconds * 1e3;
    state.counters["x_grep"] = best.seconds / best.grepSeconds;  // the goal: at most 0.35
    state.counters["peak_rss_kB"] = double(best.peakKb);
}

void printReportTable() {
    std::printf("\nThe report for scripts (--since=12-31-99 FILE, nothing selected, output to /dev/null),\n"
                "whole runs against grep -c '^From:' on the same file: best runs, wall and processor time.\n");
    std::printf("%5s %10s %9s %7s %11s %9s %7s %8s\n", "MB", "report ms", "grep ms", "x grep", "report cpu",
                "grep cpu", "x grep", "peak kB");
    for (const auto& [megabytes, figures] : reportTable)
        std::printf("%5zu %10.1f %9.1f %7.2f %11.1f %9.1f %7.2f %8ld\n", megabytes, figures.seconds * 1e3,
                    figures.grepSeconds * 1e3, figures.seconds / figures.grepSeconds, figures.cpuSeconds * 1e3,
                    figures.grepCpuSeconds * 1e3, figures.cpuSeconds / figures.grepCpuSeconds, figures.peakKb);
}

void printTable() {
    std::printf("\nThe scan's own cost against grep -c '^From:' on the same file: best runs, wall and\n"
                "processor time; the processor time per 100 MB against that of the 100 MB file;\n"
                "the program's peak memory.\n");
    std::printf("%-10s %5s %9s %9s %7s %9s %9s %7s %9s %8s %8s\n", "display", "MB", "scan ms", "grep ms", "x grep",
                "scan cpu", "grep cpu", "x grep", "cpu/100MB", "vs 100MB", "peak kB");
    for (const auto& [key, figures] : table) {
        const auto& [display, megabytes] = key;
        const double perHundred = figures.ownCpuSeconds * 1e3 / double(megabytes) * 100;
        const auto reference = table.find({display, 100});
        const double referencePerHundred =
            reference == table.end() ? perHundred : reference->second.ownCpuSeconds * 1e3;
        std::printf("%-10s %5zu %9.1f %9.1f %7.2f %9.1f %9.1f %7.2f %9.1f %+7.1f%% %8ld\n", kDisplayNames[int(display)],
                    megabytes, figures.ownSeconds * 1e3, figures.grepSeconds * 1e3,
                    figures.ownSeconds / figures.grepSeconds, figures.ownCpuSeconds * 1e3,
                    figures.grepCpuSeconds * 1e3, figures.ownCpuSeconds / figures.grepCpuSeconds, perHundred,
                    (perHundred / referencePerHundred - 1) * 100, figures.peakKb);
    }
}

}  // namespace

int main(int argc, char** argv) {
    makeScratch();
    for (int display = 0; display < 3; ++display)
        for (const std::size_t megabytes : kSizesMb)
            benchmark::RegisterBenchmark(
                (std::string("wholeRun/") + kDisplayNames[display] + "/" + std::to_string(megabytes)).c_str(),
                [display, megabytes](benchmark::State& state) { wholeRun(state, Display(display), megabytes); })
                ->Iterations(runsFor(megabytes))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    for (const std::size_t megabytes : kSizesMb)
        benchmark::RegisterBenchmark(("report/" + std::to_string(megabytes)).c_str(),
                                     [megabytes](benchmark::State& state) { reportAgainstGrep(state, megabytes); })
            ->Iterations(kReportRuns)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    printReportTable();
    return 0;
}
