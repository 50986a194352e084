/*
 * Picks the printer from the environment at each open and forwards the bytes and the close to it,
 * keeping it in chosen_ between calls only while it is open.
 */
#include "platform/posix/printer/posix_printer.hpp"

#include "platform/posix/printer/cups_printer.hpp"
#include "platform/posix/printer/device_printer.hpp"

namespace tallyvox::platform::posix {

PrinterStatus PosixPrinter::open(std::string_view jobTitle) {
    // An earlier printer is finished first; a fault from its close is dropped, as the status
    // returned is the new printer's.
    close();
    const PrinterChoice choice = choosePrinterFromEnvironment();
    switch (choice.kind) {
        case PrinterChoice::Kind::Device: chosen_ = std::make_unique<DevicePrinter>(choice.name, lineControl_); break;
        case PrinterChoice::Kind::CupsDestination: chosen_ = std::make_unique<CupsPrinter>(choice.name); break;
        case PrinterChoice::Kind::CupsDefault: chosen_ = std::make_unique<CupsPrinter>(""); break;
        case PrinterChoice::Kind::None: return PrinterStatus::NoDevice;
    }
    const PrinterStatus status = chosen_->open(jobTitle);
    if (status != PrinterStatus::Ok) chosen_.reset();
    return status;
}

PrinterStatus PosixPrinter::writeByte(std::uint8_t byte) {
    return chosen_ ? chosen_->writeByte(byte) : PrinterStatus::NoDevice;
}

PrinterStatus PosixPrinter::close() {
    if (!chosen_) return PrinterStatus::Ok;
    // The status is taken before the reset, since destroying the printer could not report a fault.
    const PrinterStatus closed = chosen_->close();
    chosen_.reset();
    return closed;
}

}  // namespace tallyvox::platform::posix
