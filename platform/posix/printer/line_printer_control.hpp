// The line printer calls of a printer device: its status bits and its abort
// mode. Behind an interface so the device printer's handling of both can be
// tried without a parallel port.
#pragma once

#include <cstdint>
#include <optional>

namespace tallyvox::platform::posix {

class LinePrinterControl {
public:
    virtual ~LinePrinterControl() = default;
    // The status bits of a parallel port or USB printer; nothing for a device
    // without them (a terminal, a serial line, /dev/null).
    virtual std::optional<std::uint8_t> readStatus(int fd) = 0;
    // A write the printer does not take fails instead of being retried for ever.
    virtual void setAbortMode(int fd) = 0;
};

// The real ioctls, LPGETSTATUS and LPABORT.
class KernelLinePrinterControl : public LinePrinterControl {
public:
    std::optional<std::uint8_t> readStatus(int fd) override;
    void setAbortMode(int fd) override;
};

}  // namespace tallyvox::platform::posix
