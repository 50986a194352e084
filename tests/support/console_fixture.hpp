// A console on the simulated platform, and ways to read its cells back.
#pragma once

#include <string>

#include "platform/sim/sim_platform.hpp"
#include "screen/text_console.hpp"
#include "support/row_text.hpp"

namespace tallyvox::testing {

// The simulated platform, its standard output redirected or not before
// anything starts on it.
struct SimWithOutput {
    enum class Output { console, redirected };
    explicit SimWithOutput(Output output) {
        if (output == Output::redirected) sim.streams_.redirectOutput();
    }
    platform::sim::SimPlatform sim;
};

// A cleared console on the simulated platform. The platform's standard output
// stays the console unless it is asked redirected: a test may route the
// console apart from what the platform reports.
struct ConsoleOnSim : SimWithOutput {
    explicit ConsoleOnSim(screen::ConsoleRouting routing = {}, Output output = Output::console)
        : SimWithOutput(output), console(sim, routing) {
        console.clearScreen();
    }

    // The characters of columns first..last of a row.
    std::string rowText(int row, int first = 1, int last = 80) const {
        return testing::rowText(console.cells(), row, first, last);
    }
    std::uint8_t colourAt(int row, int column) const { return console.cells().cell(row, column).colour; }
    std::pair<int, int> cursor() const { return {console.cells().row(), console.cells().column()}; }

    screen::TextConsole console;
};

}  // namespace tallyvox::testing
