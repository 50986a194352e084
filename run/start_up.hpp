// The start-up checks, made once before the scan driver's first step.
#pragma once

#include <new>
#include <optional>

#include "failures/fatal_error.hpp"
#include "platform/platform.hpp"
#include "run/run_ending.hpp"

namespace tallyvox::run {

// Steps 1 to 5 on this platform. It has no operating-system version below
// which the program cannot run and no fixed data area that the stack could
// outgrow, so those checks never refuse. Its own handling of faults stands
// with the platform: the signal handlers, and the hardware faults that its
// file and printer calls hand back. Then the console routing: each standard
// stream is the console when it is the terminal; a file, a pipe or any other
// device is redirected. The break keys are the terminal's: the platform took
// it with Ctrl-C as an ordinary key and puts its setting back when it lets
// the terminal go, after the ending.
RunState startRun(platform::Platform& platform);

// Steps 6 and 7: makes one part of the run that needs memory (the console
// with its tone queue; the run's working parts with their texts). Nothing
// when it stands; the refusal's id when the memory was refused. The memory
// service of this platform tells no more than a lack of memory (7): damaged
// memory records (0x9803) are never handed back, the C library ends the
// process on them.
template <class Obtain>
std::optional<failures::MessageId> obtainAtStartUp(Obtain&& obtain) {
    try {
        obtain();
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return failures::message::kOutOfMemory;
    }
}

}  // namespace tallyvox::run
