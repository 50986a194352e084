// The scan at the reading floor: whole runs of build/tallyvox on two kinds of
// generated answer file, answers of plain words and answers as callers type
// them, with commas (every comma ends an item), each figure set against the
// read loop of the same file (`dd bs=256K of=/dev/null`, the least any reader
// of the whole file pays) or against `grep -c '^From:'`. Every case's runs are
// interleaved with its yardstick's, so a drift of the shared machine touches
// both alike; the figures are medians. Files of 1 GiB, and of 4 GiB for the
// report where the disk has room.
//
// The form on the screen runs in an 80x25 pseudo-terminal read by libvterm,
// which answers the program's questions as a terminal does. Its rows:
//   form/pty_screen/KIND/SIZE       the whole run, start tones and entry tones included;
//   form/pty_screen_scan/KIND/SIZE  the scan as a person sees it: from the first frame
//                                   showing the searching text to the first showing the
//                                   count line, against the same grep runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/answer_file_generator.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tallyvox::bench::Answers;
constexpr std::size_t kBytesPerMb = 1024 * 1024;
constexpr int kRuns = 7;

std::filesystem::path scratch;

void removeScratch() {
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
}

struct AnswerFile {
    std::filesystem::path path;
    std::size_t entries = 0;
};

// One file per kind and size, made on first use; nullptr when the disk has no room.
const AnswerFile* answerFileOf(Answers answers, std::size_t megabytes) {
    static std::map<std::pair<Answers, std::size_t>, AnswerFile> files;
    if (const auto found = files.find({answers, megabytes}); found != files.end()) return &found->second;
    if (!tallyvox::bench::roomFor(scratch, megabytes)) return nullptr;
    const auto directory = scratch / ((answers == Answers::Plain ? "plain" : "commas") + std::to_string(megabytes));
    std::filesystem::create_directory(directory);
    AnswerFile& file = files[{answers, megabytes}];
    file.path = directory / "ANSWERS.TXT";
    file.entries = tallyvox::bench::AnswerFileWriter(file.path, answers).writeEntries(megabytes * kBytesPerMb);
    // The generator writes a few KiB a call, and the page cache keeps such a
    // file in small pages, which every reader copies out at a third of the
    // speed of a file read in from the disk (1 GiB: 130-190 ms for dd against
    // 30 ms). Written out and dropped from the cache, the file comes back in
    // as a file read from the disk does at the first read of runCase.
    const int written = ::open(file.path.c_str(), O_RDONLY);
    if (written >= 0) {
        ::fdatasync(written);
        ::posix_fadvise(written, 0, 0, POSIX_FADV_DONTNEED);
        ::close(written);
    }
    return &file;
}

double secondsOf(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A child with standard output to /dev/null (or to a pipe read to its end); the
// wall time to its exit. Exit status 0 is asked of every run.
double timeChild(const std::vector<std::string>& arguments, bool outputToPipe, benchmark::State& state) {
    int pipeEnds[2] = {-1, -1};
    if (outputToPipe && ::pipe(pipeEnds) != 0) std::abort();
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int nothing = ::open("/dev/null", O_WRONLY);
        ::dup2(outputToPipe ? pipeEnds[1] : nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        if (outputToPipe) ::close(pipeEnds[0]);
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (outputToPipe) {
        ::close(pipeEnds[1]);
        char drained[65536];
        while (::read(pipeEnds[0], drained, sizeof drained) > 0) {
        }
        ::close(pipeEnds[0]);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds = secondsOf(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError(("failed: " + arguments[0]).c_str());
    return seconds;
}

// What the program drew in an 80x25 pseudo-terminal, read as a terminal reads
// it: libvterm draws every byte and writes its answers to the program's
// questions (cursor position, device attributes, modes) back, as xterm or the
// Linux console would within a millisecond. A pty that never answered would
// make the program wait out its whole answer bound at the end of every run.
class AnsweringScreen {
public:
    static constexpr int kRows = 25, kColumns = 80;
    static constexpr int kStatusRow = 21;  // where the searching text and the count line stand

    explicit AnsweringScreen(int master) : master_(master), vterm_(vterm_new(kRows, kColumns)) {
        vterm_set_utf8(vterm_, 1);
        screen_ = vterm_obtain_screen(vterm_);
        vterm_screen_reset(screen_, 1);
        vterm_output_set_callback(vterm_, &AnsweringScreen::answer, this);
    }
    ~AnsweringScreen() { vterm_free(vterm_); }
    AnsweringScreen(const AnsweringScreen&) = delete;
    AnsweringScreen& operator=(const AnsweringScreen&) = delete;

    // Draws what one read of the master delivered; false once the program's side is closed.
    bool drawNext() {
        char bytes[65536];
        const ssize_t got = ::read(master_, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) return true;
        if (got <= 0) return false;  // EIO: every holder of the terminal's side has closed it
        vterm_input_write(vterm_, bytes, std::size_t(got));
        return true;
    }

    bool statusRowHolds(std::string_view text) const {
        char shown[4 * kColumns];
        const VTermRect row{kStatusRow - 1, kStatusRow, 0, kColumns};
        const std::size_t length = vterm_screen_get_text(screen_, shown, sizeof shown, row);
        return std::string_view(shown, std::min(length, sizeof shown)).find(text) != std::string_view::npos;
    }

private:
    static void answer(const char* bytes, std::size_t length, void* self) {
        const int master = static_cast<AnsweringScreen*>(self)->master_;
        while (length > 0) {
            const ssize_t sent = ::write(master, bytes, length);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return;
            bytes += sent;
            length -= std::size_t(sent);
        }
    }

    int master_;
    VTerm* vterm_;
    VTermScreen* screen_ = nullptr;
};

// The searching text and the count line's own words, as the program writes them.
constexpr std::string_view kSearchingWord = "Searching";
constexpr std::string_view kCountLineWords = " Users have answered since ";

struct FormTimes {
    double wholeSeconds = 0;
    // On the screen: from the first frame showing the searching text to the
    // first showing the count line, as they reach the terminal. Nothing when
    // headless, or when the scan ended before a frame showed it (a small file
    // is scanned within a 60th of a second, so the searching text never shows).
    std::optional<double> scanSeconds;
};

// The form's scan as a user runs it, the three entries from standard input:
// headless (no controlling terminal, standard output to /dev/null), or in an
// 80x25 pseudo-terminal that also takes the standard output, so the searching
// text goes to the screen.
FormTimes timeForm(const AnswerFile& file, bool onScreen, benchmark::State& state) {
    const auto entries = scratch / "entries";
    const auto start = Clock::now();
    int terminal = -1;
    pid_t child = -1;
    FormTimes times;
    const auto becomeTheProgram = [&] {
        std::filesystem::current_path(file.path.parent_path());
        const int input = ::open(entries.c_str(), O_RDONLY);
        ::dup2(input, STDIN_FILENO);
        if (!onScreen) {
            const int nothing = ::open("/dev/null", O_WRONLY);
            ::dup2(nothing, STDOUT_FILENO);
            ::dup2(nothing, STDERR_FILENO);
        }
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(TALLYVOX_BINARY, TALLYVOX_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    };
    if (!onScreen) {
        child = ::fork();
        if (child == 0) {
            ::setsid();
            becomeTheProgram();
        }
    } else {
        winsize size{};
        size.ws_row = AnsweringScreen::kRows;
        size.ws_col = AnsweringScreen::kColumns;
        child = ::forkpty(&terminal, nullptr, nullptr, &size);
        if (child == 0) becomeTheProgram();
        AnsweringScreen screen(terminal);
        std::optional<Clock::time_point> searching, counted;
        while (screen.drawNext()) {
            if (!searching && screen.statusRowHolds(kSearchingWord)) searching = Clock::now();
            if (!counted && screen.statusRowHolds(kCountLineWords)) counted = Clock::now();
        }
        if (searching && counted) times.scanSeconds = std::chrono::duration<double>(*counted - *searching).count();
        if (!counted) state.SkipWithError("the screen never showed the count line");
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    times.wholeSeconds = secondsOf(start);
    if (terminal >= 0) ::close(terminal);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the form's run did not end normally");
    return times;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Row {
    std::string name;
    double ms = 0, yardstickMs = 0;
    const char* yardstick = "";
};
std::vector<Row> table;

enum class Case { ReportNothing, ReportJson, ReportCsv, FormHeadless, FormOnScreen };

// A case's runs and its yardstick's, interleaved, on the file of the kind and size.
void runCase(benchmark::State& state, const char* name, Case which, Answers answers, std::size_t megabytes) {
    const AnswerFile* file = answerFileOf(answers, megabytes);
    if (file == nullptr) {
        state.SkipWithError("not enough free space for the answer file");
        for (auto _ : state) {
        }
        return;
    }
    const bool againstGrep = which == Case::FormHeadless || which == Case::FormOnScreen;
    const std::vector<std::string> readLoop = {"dd", "if=" + file->path.string(), "bs=256K", "of=/dev/null"};
    const std::vector<std::string> grep = {"grep", "-c", "^From:", file->path.string()};
    std::optional<double> scanSeconds;  // the last on-screen run's scan, beside its whole run
    const auto program = [&]() -> double {
        const std::string path = file->path.string();
        switch (which) {
            case Case::ReportNothing: return timeChild({TALLYVOX_BINARY, "--since=12-31-99", path}, false, state);
            case Case::ReportJson:  // every entry is dated 1989 to 1991
                return timeChild({TALLYVOX_BINARY, "--format=json", "--since=01-01-70", path}, true, state);
            case Case::ReportCsv: return timeChild({TALLYVOX_BINARY, "--format=csv", "--since=01-01-70", path}, true, state);
            case Case::FormHeadless: return timeForm(*file, false, state).wholeSeconds;
            case Case::FormOnScreen: {
                const FormTimes times = timeForm(*file, true, state);
                scanSeconds = times.scanSeconds;
                return times.wholeSeconds;
            }
        }
        return 0;
    };
    // Each side reads the file once unmeasured first, so both start from the
    // same page cache, the file in it as it came from the disk.
    timeChild(readLoop, false, state);
    timeChild(grep, true, state);
    std::vector<double> own, scans, yardstick;
    for (auto _ : state) {
        own.push_back(program());
        if (scanSeconds) scans.push_back(*scanSeconds);
        yardstick.push_back(againstGrep ? timeChild(grep, true, state) : timeChild(readLoop, false, state));
        state.SetIterationTime(own.back());
    }
    Row row{name, median(own) * 1e3, median(yardstick) * 1e3, againstGrep ? "grep" : "read loop"};
    state.counters["ms"] = row.ms;
    state.counters[againstGrep ? "grep_ms" : "read_loop_ms"] = row.yardstickMs;
    state.counters["ratio"] = row.ms / row.yardstickMs;
    table.push_back(row);
    if (!scans.empty() && scans.size() == own.size()) {
        // The scan on the screen apart from the start and entry tones before it
        // and the ending after it, against the same grep runs.
        std::string scanName = name;
        scanName.replace(scanName.find("pty_screen"), std::strlen("pty_screen"), "pty_screen_scan");
        const Row scanRow{scanName, median(scans) * 1e3, row.yardstickMs, "grep"};
        state.counters["scan_ms"] = scanRow.ms;
        state.counters["scan_ratio"] = scanRow.ms / scanRow.yardstickMs;
        table.push_back(scanRow);
    }
}

void printTable() {
    std::printf("\nMedians of %d interleaved runs, each against its yardstick on the same file:\n", kRuns);
    std::printf("%-44s %9s %12s %9s  %s\n", "case", "ms", "yardstick ms", "ratio", "yardstick");
    for (const Row& row : table)
        std::printf("%-44s %9.1f %12.1f %9.2f  %s\n", row.name.c_str(), row.ms, row.yardstickMs, row.ms / row.yardstickMs,
                    row.yardstick);
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/tallyvox-reading-floor-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    scratch = pattern;
    std::atexit(removeScratch);
    std::FILE* entries = std::fopen((scratch / "entries").c_str(), "wb");
    std::fputs("ANSWERS.TXT\r12-31-99\rV\r", entries);  // no entry is on or after 12-31-99
    std::fclose(entries);

    struct Registered {
        const char* name;
        Case which;
        Answers answers;
        std::size_t megabytes;
    };
    const Registered cases[] = {
        {"report/nothing/commas/1024", Case::ReportNothing, Answers::WithCommas, 1024},
        {"report/nothing/plain/1024", Case::ReportNothing, Answers::Plain, 1024},
        {"report/json_every_entry/commas/1024", Case::ReportJson, Answers::WithCommas, 1024},
        {"report/csv_every_entry/plain/1024", Case::ReportCsv, Answers::Plain, 1024},
        {"report/csv_every_entry/commas/1024", Case::ReportCsv, Answers::WithCommas, 1024},
        {"form/headless/commas/1024", Case::FormHeadless, Answers::WithCommas, 1024},
        {"form/pty_screen/commas/1024", Case::FormOnScreen, Answers::WithCommas, 1024},
        {"form/headless/plain/1024", Case::FormHeadless, Answers::Plain, 1024},
        {"form/pty_screen/plain/1024", Case::FormOnScreen, Answers::Plain, 1024},
        // A small file: what a run on the screen costs beside its scan (the tones, the start, the ending).
        {"form/pty_screen/commas/2", Case::FormOnScreen, Answers::WithCommas, 2},
        {"report/nothing/commas/4096", Case::ReportNothing, Answers::WithCommas, 4096},
        {"report/nothing/plain/4096", Case::ReportNothing, Answers::Plain, 4096},
    };
    for (const Registered& c : cases)
        benchmark::RegisterBenchmark(c.name,
                                     [c](benchmark::State& state) { runCase(state, c.name, c.which, c.answers, c.megabytes); })
            ->Iterations(kRuns)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
