#pragma once

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

// The first parallel printer: /dev/lp0, then /dev/usb/lp0.
class PosixPrinter : public Printer {
public:
    ~PosixPrinter() override { close(); }
    PrinterStatus open(std::string_view jobTitle) override;
    PrinterStatus writeByte(std::uint8_t byte) override;
    void close() override;

private:
    int fd_ = -1;
};

}  // namespace tallyvox::platform::posix
