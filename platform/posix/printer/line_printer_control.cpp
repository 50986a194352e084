#include "platform/posix/printer/line_printer_control.hpp"

#include <linux/lp.h>
#include <sys/ioctl.h>

namespace tallyvox::platform::posix {

std::optional<std::uint8_t> KernelLinePrinterControl::readStatus(int fd) {
    int status = 0;
    if (::ioctl(fd, LPGETSTATUS, &status) != 0) return std::nullopt;
    return static_cast<std::uint8_t>(status);
}

void KernelLinePrinterControl::setAbortMode(int fd) {
    // A device without the mode (a USB printer) refuses it; that is no reason to refuse the printer.
    static_cast<void>(::ioctl(fd, LPABORT, 1));
}

}  // namespace tallyvox::platform::posix
