// The signals that come from outside the process (a user, the terminal, a
// timer), and a guard that holds them off on the calling thread. Header only:
// the files, which link nothing else of the platform, hold them off too.
#pragma once

#include <signal.h>

#include <array>

namespace tallyvox::platform::posix::signals {

inline constexpr std::array kOutsideSignals{SIGTERM, SIGHUP,  SIGQUIT, SIGINT,  SIGUSR1, SIGUSR2,
                                            SIGALRM, SIGWINCH, SIGTSTP, SIGCONT};

// Holds off the outside signals on this thread while a terminal's modes
// change and the signal path learns of them, so that no handler sees the one
// without the other; a signal that came meanwhile is handled once the guard goes.
class OutsideSignalsHeld {
public:
    OutsideSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int outside : kOutsideSignals) sigaddset(&held, outside);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~OutsideSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    OutsideSignalsHeld(const OutsideSignalsHeld&) = delete;
    OutsideSignalsHeld& operator=(const OutsideSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace tallyvox::platform::posix::signals
