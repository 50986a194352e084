#pragma once

#include <deque>

#include "platform/platform.hpp"
#include "platform/posix/posix_terminal.hpp"

namespace tallyvox::platform::posix {

// Keys typed on the terminal, byte by byte; escape sequences are not decoded yet.
class PosixKeyboard : public Keyboard {
public:
    explicit PosixKeyboard(PosixTerminal& terminal) : terminal_(terminal) {}
    std::optional<PcKey> takeKey() override;
    PcKey waitKey() override;
    bool keyWaiting() override;
    void flush() override;

private:
    // Moves what the terminal has into the buffer; waits up to timeoutMs for it (-1: for ever).
    void gather(int timeoutMs);

    PosixTerminal& terminal_;
    std::deque<PcKey> buffer_;
};

}  // namespace tallyvox::platform::posix
