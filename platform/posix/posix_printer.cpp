/*
 * Sends bytes one at a time to a printer device file and turns errno into printer statuses. open
 * must succeed before writeByte, which writes to the descriptor kept in fd_ until close.
 */
#include "platform/posix/posix_printer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tallyvox::platform::posix {
namespace {

PrinterStatus statusOfErrno(int error) {
    switch (error) {
        case ENOSPC: return PrinterStatus::OutOfPaper;
        case EAGAIN:
        case EBUSY: return PrinterStatus::NotReady;
        case EIO: return PrinterStatus::WriteFault;
        case ENOENT:
        case ENXIO:
        case ENODEV: return PrinterStatus::NoDevice;
        default: return PrinterStatus::Other;
    }
}

}  // namespace

PrinterStatus PosixPrinter::open(std::string_view) {
    for (const char* path : {"/dev/lp0", "/dev/usb/lp0"}) {
        struct stat status{};
        if (::stat(path, &status) != 0 || !S_ISCHR(status.st_mode)) continue;
        fd_ = ::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
        // The first path that is a character device decides: if it cannot be opened, the second is
        // not tried.
        return fd_ >= 0 ? PrinterStatus::Ok : statusOfErrno(errno);
    }
    return PrinterStatus::NoDevice;
}

PrinterStatus PosixPrinter::writeByte(std::uint8_t byte) {
    for (;;) {
        const ssize_t sent = ::write(fd_, &byte, 1);
        if (sent == 1) return PrinterStatus::Ok;
        if (sent < 0 && errno == EINTR) continue;
        return sent < 0 ? statusOfErrno(errno) : PrinterStatus::Other;
    }
}

void PosixPrinter::close() {
    if (fd_ >= 0) ::close(fd_);
    // With -1 a further close does nothing, as when the destructor runs after an explicit close.
    fd_ = -1;
}

}  // namespace tallyvox::platform::posix
