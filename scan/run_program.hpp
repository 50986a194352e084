#pragma once

#include "platform/platform.hpp"

namespace tallyvox::scan {

// The whole program: the start-up, the scan driver and the ending. Returns the exit code.
int runProgram(platform::Platform& platform);

}  // namespace tallyvox::scan
