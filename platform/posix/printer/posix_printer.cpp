/*
 * Passes bytes on to one printer, a device or a CUPS destination, chosen afresh at each open. The
 * results of opening and writing go through noted, which records a failure and its detail for
 * failureLine. That record is kept apart from the printer object, so the failure can still be put
 * into words after the printer is closed.
 */
#include "platform/posix/printer/posix_printer.hpp"

#include "platform/posix/printer/cups_printer.hpp"
#include "platform/posix/printer/device_printer.hpp"

namespace tallyvox::platform::posix {

PrinterStatus PosixPrinter::noted(PrinterStatus status) {
    failed_ = status != PrinterStatus::Ok;
    // Copied, since open and close destroy the CUPS printer that gave it; a success empties it.
    faultDetail_ = failed_ && cups_ ? cups_->faultDetail() : std::string();
    return status;
}

PrinterStatus PosixPrinter::open(std::string_view jobTitle) {
    close();
    const PrinterChoice choice = choosePrinterFromEnvironment();
    // Kept even when opening fails, so that failureLine can name the printer.
    choice_ = choice;
    failed_ = false;
    switch (choice.kind) {
        case PrinterChoice::Kind::Device: chosen_ = std::make_unique<DevicePrinter>(choice.name, lineControl_); break;
        case PrinterChoice::Kind::CupsDestination:
        case PrinterChoice::Kind::CupsDefault: {
            auto cups = std::make_unique<CupsPrinter>(choice.name);
            // A plain pointer to the object chosen_ owns, so the two are always dropped together.
            cups_ = cups.get();
            chosen_ = std::move(cups);
            break;
        }
        case PrinterChoice::Kind::None: return noted(PrinterStatus::NoDevice);
    }
    const PrinterStatus status = noted(chosen_->open(jobTitle));
    if (status != PrinterStatus::Ok) {
        chosen_.reset();
        cups_ = nullptr;
    }
    return status;
}

PrinterStatus PosixPrinter::writeByte(std::uint8_t byte) {
    return noted(chosen_ ? chosen_->writeByte(byte) : PrinterStatus::NoDevice);
}

PrinterStatus PosixPrinter::close() {
    if (!chosen_) return PrinterStatus::Ok;
    const PrinterStatus closed = chosen_->close();
    // Only a failed close is noted: noting a successful one would wipe out an earlier write
    // failure that failureLine may still have to report.
    if (closed != PrinterStatus::Ok) noted(closed);
    // A failure met before the close may have left a job the close could not cancel.
    if (failed_ && cups_ && !cups_->faultDetail().empty()) faultDetail_ = cups_->faultDetail();
    chosen_.reset();
    cups_ = nullptr;
    return closed;
}

std::optional<std::string> PosixPrinter::failureLine(std::string_view message) {
    if (!failed_ || !choice_) return std::nullopt;
    std::string line;
    switch (choice_->kind) {
        case PrinterChoice::Kind::Device: line = "printer " + choice_->name; break;
        case PrinterChoice::Kind::CupsDestination: line = "printer \"" + choice_->name + "\" (CUPS)"; break;
        case PrinterChoice::Kind::CupsDefault: line = "printer (the CUPS default destination)"; break;
        case PrinterChoice::Kind::None: return std::string("no printer: ") + kPrinterVariable + " is empty";
    }
    line.append(": ").append(message);
    // With a detail the line reads, for example: printer "office" (CUPS): message (detail).
    if (!faultDetail_.empty()) line.append(" (").append(faultDetail_).append(")");
    return line;
}

}  // namespace tallyvox::platform::posix
