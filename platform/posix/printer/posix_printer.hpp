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

private:
    KernelLinePrinterControl lineControl_;
    std::unique_ptr<Printer> chosen_;
};

}  // namespace tallyvox::platform::posix
