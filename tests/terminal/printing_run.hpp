// What the whole runs that print share: the keys of a Print and a Both run on
// the terminal fixtures, the report those runs print on the simulated
// platform (what a device printer gets), and two looks at the screen.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/sim/sim_platform.hpp"
#include "pty_session.hpp"
#include "run/run_program.hpp"

namespace tallyvox::testing {

inline const std::string kPrintingFixtures = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal";
inline constexpr std::string_view kPrintRun = "CALLERS.TXT\r08-01-90\rP\r";
inline constexpr std::string_view kBothRun = "CALLERS.TXT\r08-01-90\rB\r";

// The bytes the program prints on the simulated platform, fed these keys, in
// the folder of the answer files.
inline std::string simulatedPrint(std::string_view keys, const std::filesystem::path& folder = kPrintingFixtures) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    platform::sim::SimPlatform sim;
    sim.keyboard_.type(keys);
    run::runProgram(sim);
    std::filesystem::current_path(previous);
    return sim.printer_.printed;
}

inline bool waitsForTheFileName(const PtySession& terminal) {
    return terminal.cursorVisible() && terminal.cursorRow() == 11 && terminal.cursorColumn() == 56;
}

inline bool showsAnywhere(const PtySession& terminal, std::string_view text) {
    for (int row = 1; row <= 25; ++row)
        if (terminal.rowText(row).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace tallyvox::testing
