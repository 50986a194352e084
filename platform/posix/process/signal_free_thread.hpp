// Helper threads of the platform (the tone timer, the audio opener and the
// threads the sound libraries start from it) take no asynchronous signals:
// SIGINT, SIGTERM, SIGWINCH and the rest go to the program's own thread.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace tallyvox::platform::posix {

// Starts a thread whose signal mask blocks every signal but the faults a
// thread raises on itself; the caller's own mask is left as it was.
template <typename Function>
std::thread startSignalFreeThread(Function&& function) {
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) sigdelset(&blocked, fault);
    struct MaskGuard {
        sigset_t callers;
        explicit MaskGuard(const sigset_t& mask) { pthread_sigmask(SIG_SETMASK, &mask, &callers); }
        ~MaskGuard() { pthread_sigmask(SIG_SETMASK, &callers, nullptr); }
    } guard(blocked);
    return std::thread(std::forward<Function>(function));
}

}  // namespace tallyvox::platform::posix
