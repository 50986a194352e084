/*
 * Compares the screen of a real terminal session with a console frame, and makes such frames by
 * running the program on a simulated platform. The simulation runs inside the test's own process,
 * with keys queued before it starts, and hands back the last frame presented.
 */
#include "screen_match.hpp"

#include <filesystem>

#include "platform/sim/sim_platform.hpp"
#include "run/run_program.hpp"
#include "../support/key_script.hpp"
#include "vterm_frame.hpp"

namespace tallyvox::testing {

std::string differencesFromFrame(const PtySession& terminal, const platform::Frame& frame) {
    return differencesFromFrame(terminal, frame, [](const VTermScreenCell& shown, platform::Cell wanted) {
        // The lambda captures nothing, which lets it convert to the plain function pointer the
        // other overload takes.
        return cellShows(shown, wanted, true);
    });
}

std::string differencesFromFrame(const PtySession& terminal, const platform::Frame& frame,
                                 bool (*shows)(const VTermScreenCell& shown, platform::Cell wanted)) {
    std::string differences;
    int count = 0;
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        for (int column = 1; column <= platform::kScreenColumns; ++column) {
            const platform::Cell wanted = frame.cells[row - 1][column - 1];
            const VTermScreenCell shown = terminal.cell(row, column);
            if (shows(shown, wanted)) continue;
            // Goes on counting after five reported cells, so the closing line has the true total:
            // 12 differing cells give five lines and "12 cells differ in all".
            if (++count > 5) continue;
            for (const std::string& part : {std::string("("), std::to_string(row), std::string(","),
                                            std::to_string(column), std::string(") shows "), describeCell(shown),
                                            std::string(", wanted code "), std::to_string(wanted.code),
                                            std::string(" colour "), std::to_string(wanted.colour), std::string("\n")})
                differences += part;
        }
    }
    if (count > 5) {
        differences += std::to_string(count);
        differences += " cells differ in all\n";
    }
    return differences;
}

namespace {

platform::Frame frameOfRun(const std::string& directory, platform::sim::SimPlatform& sim) {
    // The working directory belongs to the whole process, so it is put back after the run, also
    // when the script ran out of keys.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    try {
        run::runProgram(sim);
    } catch (const platform::sim::SimStuck&) {
        // The program waits for a key the script does not have: the frame before that wait.
    }
    std::filesystem::current_path(previous);
    return sim.display_.lastFrame();
}

}  // namespace

platform::Frame simulatedFrame(const std::string& directory, std::string_view keys, char closingKey) {
    constexpr std::int64_t kClosingKeyNs = 3'600'000'000'000;
    platform::sim::SimPlatform sim;
    sim.keyboard_.type(keys);
    // A closingKey of 0 means none. The time is one hour in nanoseconds, 3600 times 10^9.
    if (closingKey != 0) sim.keyboard_.press(platform::PcKey{std::uint8_t(closingKey), 0, false}, kClosingKeyNs);
    return frameOfRun(directory, sim);
}

platform::Frame simulatedFrameOfKeyScript(const std::string& directory, std::string_view keyScript) {
    platform::sim::SimPlatform sim;
    pressKeyScript(sim.keyboard_, keyScript);
    return frameOfRun(directory, sim);
}

}  // namespace tallyvox::testing
