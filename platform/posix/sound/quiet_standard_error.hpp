// While it lives, whatever is written to the standard error goes nowhere.
// Sound libraries print there while they start (ALSA does when there is no
// sound device), and nothing but the renderer may write to the terminal.
#pragma once

namespace tallyvox::platform::posix {

class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int savedFd_ = -1;  // the standard error as it was, to be put back
};

}  // namespace tallyvox::platform::posix
