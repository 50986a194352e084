// A whole run of the program on the simulated platform, in a temporary
// directory that holds the answer files of the test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/sim/sim_platform.hpp"
#include "scan/run_program.hpp"

namespace tallyvox::testing {

class ProgramRun {
public:
    ProgramRun() {
        char pattern[] = "/tmp/tallyvox-run-XXXXXX";
        directory_ = ::mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    ~ProgramRun() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    void writeFile(const std::string& name, std::string_view bytes) const {
        std::ofstream(directory_ / name, std::ios::binary) << bytes;
    }
    // Types the three entries, each ended by Enter, and runs the program.
    int run(std::string_view fileName, std::string_view date, std::string_view mode) {
        std::string keys;
        keys.append(fileName).append("\r").append(date).append("\r").append(mode).append("\r");
        sim.keyboard_.type(keys);
        return exitCode = scan::runProgram(sim);
    }
    int runWithFile(std::string_view bytes, std::string_view date = "08-01-90", std::string_view mode = "V") {
        writeFile("ANSWERS.TXT", bytes);
        return run("ANSWERS.TXT", date, mode);
    }

    const platform::Frame& screen() const { return sim.display_.lastFrame(); }
    std::string rowText(int row, int first = 1, int last = 80) const {
        std::string text;
        for (int column = first; column <= last; ++column) text += char(screen().cells[row - 1][column - 1].code);
        return text;
    }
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
    std::filesystem::path directory_;
    std::filesystem::path previous_;
};

}  // namespace tallyvox::testing
