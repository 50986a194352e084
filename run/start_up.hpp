// The start-up checks, made once before the scan driver's first step.
#pragma once

#include <new>
#include <optional>

#include "failures/fatal_error.hpp"
#include "platform/platform.hpp"
#include "run/run_ending.hpp"

namespace tallyvox::run {

// The start-up checks made before any memory is asked for: the system's
// version, the room the stack has, the handling of faults, the console routing
// and the break keys. This platform has no operating-system version below
// which the program cannot run and no fixed data area that the stack could
// outgrow, so the first two never refuse. Its own handling of faults stands
// with the platform: the signal handlers, and the hardware faults that its
// file and printer calls hand back. Then the console routing: each standard
// stream is the console when it is the terminal; a file, a pipe or any other
// device is redirected. The break keys are the terminal's: the platform took
// it with Ctrl-C as an ordinary key and puts its setting back when it lets
// the terminal go, after the ending.
RunState startRun(platform::Platform& platform);

// The memory checks that follow, one for each part of the run that needs
// memory (the console with its tone queue; the run's working parts with their
// texts): makes the part. Nothing when it stands; the refusal's id when the
// memory was refused. The memory service of this platform tells no more than
// a lack of memory (7 "Out of memory"): damaged memory records (0x9803 "DOS
// memory-arena error") are never handed back, the C library ends the process
// on them.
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
