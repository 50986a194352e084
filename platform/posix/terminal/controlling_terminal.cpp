/*
 * Tests for a usable controlling terminal by opening it once and closing it again, and turns a
 * failure into the message.
 */
#include "platform/posix/terminal/controlling_terminal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tallyvox::platform::posix {

std::optional<std::string> missingTerminalReason() {
    if (::isatty(STDIN_FILENO) != 1 && ::isatty(STDOUT_FILENO) != 1) return std::nullopt;
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return std::nullopt;
    }
    // ENXIO means the process has no controlling terminal; other failures, such as EACCES, carry
    // the system's own text.
    if (errno == ENXIO)
        return "no controlling terminal to show the screen on: start it from a terminal, "
               "or redirect both standard input and standard output";
    return std::string("the terminal /dev/tty cannot be opened: ") + std::strerror(errno);
}

}  // namespace tallyvox::platform::posix
