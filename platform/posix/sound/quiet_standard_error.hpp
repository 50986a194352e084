// While it lives, and until it is restored, whatever is written to the
// standard error goes nowhere. Sound libraries print there while they start
// (ALSA does when there is no sound device), and nothing but the renderer may
// write to the terminal. The thread that quiets need not be the one that
// restores: a library that never returns must not keep the program quiet.
#pragma once

#include <mutex>

namespace tallyvox::platform::posix {

class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError() { restore(); }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

    // Puts the standard error back; any thread, any number of times.
    void restore();

private:
    std::mutex mutex_;
    int savedFd_ = -1;  // the standard error as it was, to be put back
};

}  // namespace tallyvox::platform::posix
