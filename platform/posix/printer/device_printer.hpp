// The printer as a character device named by its path: a parallel port, a
// USB printer, a serial line or a pseudo-terminal. Never anything else: a
// path that is missing, a directory or a regular file is refused before a
// byte is written, and a regular file is never created or truncated.
#pragma once

#include <termios.h>

#include <chrono>
#include <string>

#include "platform/platform.hpp"
#include "platform/posix/printer/line_printer_control.hpp"

namespace tallyvox::platform::posix {

class DevicePrinter : public Printer {
public:
    // A byte the device has not taken within this bound is a printer that is
    // not ready: a serial line held by flow control, a pseudo-terminal nobody
    // reads, a printer that stopped. The print server's stream has the same bound.
    static constexpr std::chrono::milliseconds kTakeBound{30000};

    DevicePrinter(std::string path, LinePrinterControl& control, std::chrono::milliseconds takeBound = kTakeBound)
        : path_(std::move(path)), control_(control), takeBound_(takeBound) {}
    ~DevicePrinter() override { close(); }
    DevicePrinter(const DevicePrinter&) = delete;
    DevicePrinter& operator=(const DevicePrinter&) = delete;

    // A device keeps no jobs: the title goes unused.
    PrinterStatus open(std::string_view jobTitle) override;
    // One write of one byte, waited for up to the bound.
    PrinterStatus writeByte(std::uint8_t byte) override;
    // A terminal gets its output modes back.
    PrinterStatus close() override;

private:
    void dropUnsentBytes();

    std::string path_;
    LinePrinterControl& control_;
    std::chrono::milliseconds takeBound_;
    int fd_ = -1;
    bool hasStatus_ = false;  // a parallel port or USB printer
    bool terminalModesSaved_ = false;
    termios terminalModes_{};
};

}  // namespace tallyvox::platform::posix
