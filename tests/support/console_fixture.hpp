// A console on the simulated platform, and ways to read its cells back.
#pragma once

#include <string>

#include "platform/sim/sim_platform.hpp"
#include "screen/text_console.hpp"
#include "support/row_text.hpp"

namespace tallyvox::testing {

struct ConsoleOnSim {
    explicit ConsoleOnSim(screen::ConsoleRouting routing = {}) : console(sim, routing) { console.clearScreen(); }

    // The characters of columns first..last of a row.
    std::string rowText(int row, int first = 1, int last = 80) const {
        return testing::rowText(console.cells(), row, first, last);
    }
    std::uint8_t colourAt(int row, int column) const { return console.cells().cell(row, column).colour; }
    std::pair<int, int> cursor() const { return {console.cells().row(), console.cells().column()}; }

    platform::sim::SimPlatform sim;
    screen::TextConsole console;
};

}  // namespace tallyvox::testing
