// A run's whole life, from main to the exit code: the start-up finds the
// routing and makes the console, the parts are wired (run_parts.hpp), the scan
// driver runs, and every way out goes through the ending (run_ending.hpp).
#pragma once

#include <functional>
#include <string_view>

#include "platform/platform.hpp"
#include "scan/entry_selection.hpp"

namespace tallyvox::run {

// The whole program on the given platform. Returns the exit code. The scan
// passes over items as the scan driver says; a test may have it read every
// item, to compare what the two show.
int runProgram(platform::Platform& platform, scan::ItemPassing passing = scan::ItemPassing::PassOverCounting);

// The exit code of a run that could not start: no terminal to draw on, or no
// memory for the platform.
int exitCodeOfARefusedStart();

// The platform itself could not get the memory or the threads it starts
// with: the start-up's "Out of memory" report, handed to `write` as it stands
// (there is no console to write it through). Returns the exit code.
int reportNoMemoryForThePlatform(const std::function<void(std::string_view)>& write);

}  // namespace tallyvox::run
