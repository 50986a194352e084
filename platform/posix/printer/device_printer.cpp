#include "platform/posix/printer/device_printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/process/monotonic_clock.hpp"
#include "platform/posix/process/posix_signals.hpp"
#include "platform/posix/printer/printer_faults.hpp"

namespace tallyvox::platform::posix {
namespace {

bool isCharacterDevice(const struct stat& status) { return S_ISCHR(status.st_mode); }

constexpr useconds_t kRetryPauseUs = 5000;

}  // namespace

PrinterStatus DevicePrinter::open(std::string_view) {
    close();
    // Looked at before it is opened, so a regular file is never opened for
    // writing at all; and looked at again once open, in case the path changed between.
    struct stat before{};
    if (::stat(path_.c_str(), &before) != 0 || !isCharacterDevice(before)) return PrinterStatus::NoDevice;
    // No O_CREAT, no O_TRUNC. O_NONBLOCK so that a serial line without carrier
    // does not hold the open, and kept, so that a write never waits past the bound.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return PrinterStatus::NoDevice;
    struct stat opened{};
    if (::fstat(fd, &opened) != 0 || !isCharacterDevice(opened)) {
        ::close(fd);
        return PrinterStatus::NoDevice;
    }
    fd_ = fd;

    if (control_.readStatus(fd_)) {
        // Without abort mode the driver retries a write the printer does not take for ever.
        hasStatus_ = true;
        control_.setAbortMode(fd_);
    } else if (::tcgetattr(fd_, &terminalModes_) == 0) {
        // A terminal passes the bytes as they are: no line feed turned into carriage return and line feed.
        termios raw = terminalModes_;
        raw.c_oflag &= ~tcflag_t(OPOST);
        // Known to the signal path before they change, and given back also when a signal ends the run.
        const signals::OutsideSignalsHeld held;
        terminalModesSaved_ = true;
        signals::attachOtherTerminal(fd_, terminalModes_);
        if (::tcsetattr(fd_, TCSANOW, &raw) != 0) {
            close();
            return PrinterStatus::Other;
        }
    }
    return PrinterStatus::Ok;
}

PrinterStatus DevicePrinter::writeByte(std::uint8_t byte) {
    if (fd_ < 0) return PrinterStatus::NoDevice;
    const std::int64_t deadlineNs = monotonicNowNs() + std::chrono::nanoseconds(takeBound_).count();
    for (;;) {
        const ssize_t sent = ::write(fd_, &byte, 1);
        if (sent == 1) return PrinterStatus::Ok;
        if (sent < 0 && errno == EINTR) continue;  // a signal came before the byte went: it did not leave
        if (sent == 0) return PrinterStatus::Other;
        const int error = errno;
        if (error != EAGAIN) return printerFaultOf(error, hasStatus_ ? control_.readStatus(fd_) : std::nullopt);
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(deadlineNs - monotonicNowNs()));
        if (left.count() <= 0) {
            dropUnsentBytes();
            return PrinterStatus::NotReady;
        }
        pollfd writable{fd_, POLLOUT, 0};
        // A driver that cannot tell when it takes bytes again (a parallel port)
        // says it can at once: it is asked again every few milliseconds.
        if (::poll(&writable, 1, int(left.count())) > 0) ::usleep(kRetryPauseUs);
    }
}

// A terminal device that did not take a byte may hold earlier ones unsent
// (a serial line under flow control): they are dropped, so that closing it
// does not wait for them.
void DevicePrinter::dropUnsentBytes() {
    if (::isatty(fd_)) ::tcflush(fd_, TCOFLUSH);
}

PrinterStatus DevicePrinter::close() {
    if (fd_ < 0) return PrinterStatus::Ok;
    // The bytes written have passed the output processing already, so the modes may change at once.
    if (terminalModesSaved_) {
        signals::detachOtherTerminal(fd_);
        ::tcsetattr(fd_, TCSANOW, &terminalModes_);
    }
    ::close(fd_);
    fd_ = -1;
    hasStatus_ = false;
    terminalModesSaved_ = false;
    // Every byte left at its write: nothing is held back for the close.
    return PrinterStatus::Ok;
}

}  // namespace tallyvox::platform::posix
