// A run's whole life, from main to the exit code: the start-up finds the
// routing and makes the console, the parts are wired (run_parts.hpp), the scan
// driver runs, and every way out goes through the ending (run_ending.hpp).
#pragma once

#include "platform/platform.hpp"

namespace tallyvox::run {

// The whole program on the given platform. Returns the exit code.
int runProgram(platform::Platform& platform);

}  // namespace tallyvox::run
