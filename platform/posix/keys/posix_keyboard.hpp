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

    // The end of the run. On a terminal too small for the picture it waits
    // until the terminal is large enough and the last picture shows, so a run
    // never ends unseen; Ctrl-C typed then (or while the notice showed before)
    // gives up the wait, for a terminal that cannot grow (what else is typed
    // then is dropped: the run is over).
    // Then it reads the terminal's answer to the cursor style question, if it
    // has not come yet, so that it never reaches the shell (waiting for it no
    // longer than its bound).
    void finishRun();

private:
    // Moves what the terminal has into the buffer, waiting up to timeoutMs for
    // it (-1: for ever); a resize met while waiting is drawn at once. While the
    // terminal shows the too-small notice the keys typed wait in the buffer
    // until the picture shows, but a Ctrl-C among them is taken at once.
    void gather(int timeoutMs);
    // A lone Esc whose wait is over becomes the Esc key.
    void settleEsc();
    void readBytes();
    // A Ctrl-C typed while the notice shows quits the run (the notice says so).
    void noteCtrlCWhileNoticeShows(std::size_t firstNew);
    std::optional<PcKey> quitKey() const;
    // No key is taken while the picture is not shown.
    bool keysHeldBack() const;
    // When the bytes that wait for the rest of a sequence are given up as keys.
    std::int64_t escDeadlineMs() const;

    PosixTerminal& terminal_;
    PosixDisplay& display_;
    KeyDecoder decoder_;
    std::deque<PcKey> buffer_;
    std::int64_t lastByteMs_ = 0;     // steady clock
    std::int64_t pendingSinceMs_ = 0;  // when the bytes that wait began to
    bool quitOverNotice_ = false;
};

}  // namespace tallyvox::platform::posix
