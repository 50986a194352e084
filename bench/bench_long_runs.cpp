// Long runs of the real binary: a 1 GB answer file against a 1 MB one, in
// View mode without a terminal and in a pseudo-terminal, each measured by
// /usr/bin/time -v. The peak memory of the big run may not pass the small
// one's by more than the allocator's noise: nothing of the file is kept.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "answer_files.hpp"
#include "program_process.hpp"
#include "support/temp_directory.hpp"

namespace {

using namespace tallyvox::testing;

constexpr long kMemorySlackKb = 1024;

struct Measured {
    long peakKb = -1;
    std::string elapsed;
    bool ended = false;
};

std::string valueAfter(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return "";
    const std::size_t start = at + key.size();
    return text.substr(start, text.find('\n', start) - start);
}

Measured measure(const TempDirectory& folder, const std::string& name, bool terminal) {
    const std::string timeFile = (folder.path() / "time.txt").string();
    ProgramOptions options;
    options.directory = folder.path().string();
    options.environment = {{"SDL_AUDIODRIVER", "dummy"}};
    options.wrapper = {"/usr/bin/time", "-v", "-o", timeFile};
    options.timeout = std::chrono::minutes(10);
    const std::string keys = name + "\r08-01-90\rV\r";
    options.terminal = terminal;
    if (terminal) {
        options.output = StandardOutput::Terminal;
    } else {
        options.output = StandardOutput::DevNull;
        options.inputBytes = keys;
    }
    const ProgramResult run = runWholeProgram(options, typeWhenShown({{"\x1b[?25h", keys}}));
    std::ifstream file(timeFile);
    const std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Measured measured;
    measured.ended = run.exitedWith(0);
    const std::string peak = valueAfter(report, "Maximum resident set size (kbytes): ");
    if (!peak.empty()) measured.peakKb = std::stol(peak);
    measured.elapsed = valueAfter(report, "Elapsed (wall clock) time (h:mm:ss or m:ss): ");
    return measured;
}

void writeAnswerFile(const std::string& path, std::uint64_t bytes) {
    // Entries before the scan date, and five after it at the end.
    writeRepeated(path, entry32(1, "07-31-90"), bytes);
    std::ofstream file(path, std::ios::binary | std::ios::app);
    for (unsigned i = 0; i < 5; ++i) file << entry32(i, "08-15-90");
}

}  // namespace

int main() {
    TempDirectory folder;
    writeAnswerFile((folder.path() / "SMALL.TXT").string(), 1u << 20);
    writeAnswerFile((folder.path() / "BIG.TXT").string(), 1u << 30);
    bool flat = true;
    for (const bool terminal : {false, true}) {
        const Measured small = measure(folder, "SMALL.TXT", terminal);
        const Measured big = measure(folder, "BIG.TXT", terminal);
        const char* how = terminal ? "View in a pseudo-terminal" : "View without a terminal";
        std::printf("%-28s 1 MB: peak %6ld KB in %s   1 GB: peak %6ld KB in %s\n", how, small.peakKb,
                    small.elapsed.c_str(), big.peakKb, big.elapsed.c_str());
        if (!small.ended || !big.ended || small.peakKb < 0 || big.peakKb > small.peakKb + kMemorySlackKb) {
            std::printf("  the big run did not end normally or took more memory than the small one\n");
            flat = false;
        }
    }
    std::filesystem::remove_all(folder.path());
    return flat ? EXIT_SUCCESS : EXIT_FAILURE;
}
