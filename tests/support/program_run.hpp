// A whole run of the program on the simulated platform, in a temporary
// directory that holds the answer files of the test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>

#include "platform/sim/sim_platform.hpp"
#include "run/run_program.hpp"
#include "support/row_text.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {

// The text with the call-site group of every report's address as XXXX, for
// comparing reports whose call sites are tested apart.
inline std::string maskAddresses(const std::string& text) {
    return std::regex_replace(text, std::regex("at address 5456:[0-9A-F]{4}"), "at address 5456:XXXX");
}

class ProgramRun {
public:
    ProgramRun() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(directory_.path()); }
    ~ProgramRun() { std::filesystem::current_path(previous_); }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    void writeFile(const std::string& name, std::string_view bytes) const { directory_.write(name, bytes); }
    // Types the three entries, each ended by Enter, and runs the program.
    int run(std::string_view fileName, std::string_view date, std::string_view mode) {
        std::string keys;
        keys.append(fileName).append("\r").append(date).append("\r").append(mode).append("\r");
        sim.keyboard_.type(keys);
        return exitCode = run::runProgram(sim);
    }
    int runWithFile(std::string_view bytes, std::string_view date = "08-01-90", std::string_view mode = "V") {
        writeFile("ANSWERS.TXT", bytes);
        return run("ANSWERS.TXT", date, mode);
    }

    // A key long after every other, for the closing key wait of a failed run:
    // the keys typed before the wait's pause are dropped by it.
    static constexpr std::int64_t kClosingKeyNs = 3'600'000'000'000;
    void answerClosingWait(char key = 'x') { sim.keyboard_.press(platform::PcKey{std::uint8_t(key), 0, false}, kClosingKeyNs); }
    // Whether the run waited for the closing key (and so took it).
    bool tookClosingKey() const { return sim.time.nowNs() >= kClosingKeyNs; }

    const platform::Frame& screen() const { return sim.display_.lastFrame(); }
    std::string rowText(int row, int first = 1, int last = 80) const { return testing::rowText(screen(), row, first, last); }
    // The first row that begins with the text, or 0.
    int rowStartingWith(std::string_view text) const {
        for (int row = 1; row <= platform::kScreenRows; ++row)
            if (rowText(row, 1, int(text.size())) == text) return row;
        return 0;
    }
    std::uint8_t colourAt(int row, int column) const { return screen().cells[row - 1][column - 1].colour; }

    platform::sim::SimPlatform sim;
    int exitCode = -1;

private:
    TempDirectory directory_;  // left before it is removed
    std::filesystem::path previous_;
};

}  // namespace tallyvox::testing
