// The first parallel printer on POSIX: the printer TALLYVOX_PRINTER chooses,
// looked up when the printer is opened (at the first byte printed).
#pragma once

#include <memory>

#include "platform/platform.hpp"
#include "platform/posix/printer/line_printer_control.hpp"
#include "platform/posix/printer/printer_choice.hpp"

namespace tallyvox::platform::posix {

class PosixPrinter : public Printer {
public:
    PrinterStatus open(std::string_view jobTitle) override;
    PrinterStatus writeByte(std::uint8_t byte) override;
    PrinterStatus close() override;
    // `printer /dev/usb/lp0: ...`, `printer "office" (CUPS): ...`,
    // `printer (the CUPS default destination): ...`, or why there is none.
    std::optional<std::string> failureLine(std::string_view message) override;

private:
    PrinterStatus noted(PrinterStatus status);

    KernelLinePrinterControl lineControl_;
    std::unique_ptr<Printer> chosen_;
    class CupsPrinter* cups_ = nullptr;     // chosen_, when it is a print server's
    std::optional<PrinterChoice> choice_;  // the printer last opened
    bool failed_ = false;                  // its last call failed
    std::string faultDetail_;              // what the printer said of the failure

};

}  // namespace tallyvox::platform::posix
