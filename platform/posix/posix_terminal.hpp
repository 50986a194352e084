// The controlling terminal, in raw mode for the run; restored as found.
#pragma once

#include <termios.h>

#include <string_view>

namespace tallyvox::platform::posix {

class PosixTerminal {
public:
    PosixTerminal();
    ~PosixTerminal();
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    bool present() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Writes every byte, or drops what the terminal does not take.
    void write(std::string_view bytes);

private:
    int fd_ = -1;
    termios saved_{};
    bool raw_ = false;
};

}  // namespace tallyvox::platform::posix
