/*
 * Talks to /dev/tty rather than the standard streams, so redirecting those does not affect it. The
 * constructor saves the settings before changing them, and the destructor puts them back only if
 * the change took.
 */
#include "platform/posix/posix_terminal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tallyvox::platform::posix {

PosixTerminal::PosixTerminal() {
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    cfmakeraw(&raw);  // ISIG off too: Ctrl-C arrives as code 3
    // cfmakeraw turned output processing off; without it "\n" would move down but not back to the
    // first column.
    raw.c_oflag |= OPOST | ONLCR;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_ = tcsetattr(fd_, TCSAFLUSH, &raw) == 0;
    write("\x1b[?25l");  // hide the cursor
}

PosixTerminal::~PosixTerminal() {
    if (fd_ < 0) return;
    write("\x1b[0m\x1b[?25h");  // reset SGR, show the cursor
    if (raw_) tcsetattr(fd_, TCSAFLUSH, &saved_);
    ::close(fd_);
}

void PosixTerminal::write(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
        const ssize_t sent = ::write(fd_, bytes.data(), bytes.size());
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        bytes.remove_prefix(std::size_t(sent));
    }
}

}  // namespace tallyvox::platform::posix
