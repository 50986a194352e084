// The first parallel printer on Windows: the printer TALLYVOX_PRINTER chooses,
// looked up when the printer is opened (at the first byte printed): LPT1 as
// the device \\.\LPT1 written raw, or a Windows printer through the spooler.
#pragma once

#include <chrono>
#include <memory>

#include "platform/platform.hpp"
#include "platform/windows/printer/device_printer.hpp"

namespace tallyvox::platform::windows {

class WindowsPrinter final : public Printer {
public:
    WindowsPrinter() = default;
    // deviceTakeBound: how long a device may leave a byte untaken.
    explicit WindowsPrinter(std::chrono::milliseconds deviceTakeBound) : deviceTakeBound_(deviceTakeBound) {}

    PrinterStatus open(std::string_view jobTitle) override;
    PrinterStatus writeByte(std::uint8_t byte) override;
    PrinterStatus close() override;

private:
    std::chrono::milliseconds deviceTakeBound_ = DevicePrinter::kTakeBound;
    std::unique_ptr<Printer> chosen_;
};

}  // namespace tallyvox::platform::windows
