#pragma once

#include "platform/platform.hpp"
#include "platform/posix/posix_terminal.hpp"

namespace tallyvox::platform::posix {

// Draws the whole 80x25 picture at the terminal's top left on every frame.
class PosixDisplay : public Display {
public:
    explicit PosixDisplay(PosixTerminal& terminal) : terminal_(terminal) {}
    void present(const Frame& frame) override;
    void ringBell() override;

private:
    PosixTerminal& terminal_;
};

}  // namespace tallyvox::platform::posix
