// Keys typed on the controlling terminal, decoded into PC keys and kept in a
// type-ahead buffer in the order typed.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/platform.hpp"
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/terminal/posix_display.hpp"
#include "platform/posix/terminal/posix_terminal.hpp"

namespace tallyvox::platform::posix {

class PosixKeyboard : public Keyboard {
public:
    PosixKeyboard(PosixTerminal& terminal, PosixDisplay& display);
    std::optional<PcKey> takeKey() override;
    PcKey waitKey() override;
    bool keyWaiting() override;
    void flush() override;
    bool lost() override { return !terminal_.present(); }

private:
    // Moves what the terminal has into the buffer, waiting up to timeoutMs for
    // it (-1: for ever); a resize met while waiting is drawn at once.
    void gather(int timeoutMs);
    // A lone Esc whose wait is over becomes the Esc key.
    void settleEsc();

    PosixTerminal& terminal_;
    PosixDisplay& display_;
    KeyDecoder decoder_;
    std::deque<PcKey> buffer_;
    std::int64_t lastByteMs_ = 0;
};

}  // namespace tallyvox::platform::posix
