// The platform that users run: the controlling terminal, the real clock, the
// file system, the first parallel printer, the tone timer thread and the sound card.
#pragma once

#include <memory>

#include "platform/platform.hpp"
// What the entry point does before it builds the platform: the standard
// descriptors made sound, the threads' stacks fixed, and the refusal of a run
// with no terminal to draw on.
#include "platform/posix/process/standard_descriptors.hpp"
#include "platform/posix/process/thread_stacks.hpp"
#include "platform/posix/terminal/controlling_terminal.hpp"

namespace tallyvox::platform::posix {

class PosixPlatform : public Platform {
public:
    PosixPlatform();
    ~PosixPlatform() override;

    Display& display() override;
    Keyboard& keyboard() override;
    StandardStreams& streams() override;
    Clock& clock() override;
    Files& files() override;
    Printer& printer() override;
    Speaker& speaker() override;
    ToneTimer& toneTimer() override;

private:
    struct Parts;
    // Told before the parts are made: the sound library's start points
    // standard error elsewhere for a moment, on a thread of its own.
    bool standardErrorIsATerminal_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tallyvox::platform::posix
