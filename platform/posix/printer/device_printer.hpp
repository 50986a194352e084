// The printer as a character device named by its path: a parallel port, a
// USB printer, a serial line or a pseudo-terminal. Never anything else: a
// path that is missing, a directory or a regular file is refused before a
// byte is written, and a regular file is never created or truncated.
#pragma once

#include <termios.h>

#include <string>

#include "platform/platform.hpp"
#include "platform/posix/printer/line_printer_control.hpp"

namespace tallyvox::platform::posix {

class DevicePrinter : public Printer {
public:
    DevicePrinter(std::string path, LinePrinterControl& control) : path_(std::move(path)), control_(control) {}
    ~DevicePrinter() override { close(); }
    DevicePrinter(const DevicePrinter&) = delete;
    DevicePrinter& operator=(const DevicePrinter&) = delete;

    // A device keeps no jobs: the title goes unused.
    PrinterStatus open(std::string_view jobTitle) override;
    // One write of one byte.
    PrinterStatus writeByte(std::uint8_t byte) override;
    // A terminal gets its output modes back.
    PrinterStatus close() override;

private:
    std::string path_;
    LinePrinterControl& control_;
    int fd_ = -1;
    bool hasStatus_ = false;  // a parallel port or USB printer
    bool terminalModesSaved_ = false;
    termios terminalModes_{};
};

}  // namespace tallyvox::platform::posix
