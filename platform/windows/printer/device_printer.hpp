// The printer as a device written raw: \\.\LPT1 (a parallel port, or one that
// `net use` maps to a shared printer), or another device path. A file on a
// disk is refused before a byte is written, and nothing is ever created.
// Every write is waited for a bound at most: a printer that takes no byte is
// not ready, never a run that hangs.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

class DevicePrinter final : public Printer {
public:
    // A byte the device has not taken within this bound is a printer that is
    // not ready; the bound is the POSIX device printer's.
    static constexpr std::chrono::milliseconds kTakeBound{30000};

    explicit DevicePrinter(std::string path, std::chrono::milliseconds takeBound = kTakeBound);
    ~DevicePrinter() override;
    DevicePrinter(const DevicePrinter&) = delete;
    DevicePrinter& operator=(const DevicePrinter&) = delete;

    // A device keeps no jobs: the title goes unused.
    PrinterStatus open(std::string_view jobTitle) override;
    // One write of one byte, waited for up to the bound; a write not done by
    // then is cancelled.
    PrinterStatus writeByte(std::uint8_t byte) override;
    // Every byte left at its write: nothing is held back for the close.
    PrinterStatus close() override;

private:
    struct Device;  // the handle and the state of its one write
    std::string path_;
    std::chrono::milliseconds takeBound_;
    std::unique_ptr<Device> device_;
};

}  // namespace tallyvox::platform::windows
