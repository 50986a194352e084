// The first parallel printer on Windows: the printer TALLYVOX_PRINTER chooses,
// looked up when the printer is opened (at the first byte printed): LPT1 as
// the device \\.\LPT1 written raw, or a Windows printer through the spooler.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "platform/windows/printer/device_printer.hpp"
#include "platform/windows/printer/windows_printer_choice.hpp"

namespace tallyvox::platform::windows {

class WindowsPrinter final : public Printer {
public:
    WindowsPrinter() = default;
    // deviceTakeBound: how long a device may leave a byte untaken.
    explicit WindowsPrinter(std::chrono::milliseconds deviceTakeBound) : deviceTakeBound_(deviceTakeBound) {}

    PrinterStatus open(std::string_view jobTitle) override;
    PrinterStatus writeByte(std::uint8_t byte) override;
    PrinterStatus close() override;
    // Names the printer: "printer \\.\LPT1: ...", "printer "Office" (Windows): ...",
    // "printer (the Windows default printer): ...", "no printer: TALLYVOX_PRINTER is empty".
    std::optional<std::string> failureLine(std::string_view message) override;

private:
    PrinterStatus noted(PrinterStatus status);

    std::chrono::milliseconds deviceTakeBound_ = DevicePrinter::kTakeBound;
    std::unique_ptr<Printer> chosen_;
    std::optional<WindowsPrinterChoice> choice_;  // the printer of the last open
    bool failed_ = false;                         // a call since that open failed
};

}  // namespace tallyvox::platform::windows
