/*
 * Forwards the printer calls to a device or spooler printer chosen afresh at each open, and
 * remembers whether a call failed. The choice outlives the printer object, so failureLine can
 * still name the printer after a failed open or a close.
 */
#include "platform/windows/printer/windows_printer.hpp"

#include "platform/windows/printer/spooler_printer.hpp"

namespace tallyvox::platform::windows {

// Only ever sets the flag: an Ok after a fault leaves failed_ true until the next open clears it.
PrinterStatus WindowsPrinter::noted(PrinterStatus status) {
    if (status != PrinterStatus::Ok) failed_ = true;
    return status;
}

PrinterStatus WindowsPrinter::open(std::string_view jobTitle) {
    // Ends the previous printer's job first; failed_ is cleared after this, so the flag speaks for
    // the new printer alone.
    close();
    const WindowsPrinterChoice choice = choosePrinterFromEnvironment();
    choice_ = choice;
    failed_ = false;
    using Kind = WindowsPrinterChoice::Kind;
    switch (choice.kind) {
        case Kind::Device: chosen_ = std::make_unique<DevicePrinter>(choice.name, deviceTakeBound_); break;
        case Kind::SpoolerPrinter: chosen_ = std::make_unique<SpoolerPrinter>(choice.name); break;
        case Kind::DefaultPrinter: chosen_ = std::make_unique<SpoolerPrinter>(""); break;
        case Kind::None: return noted(PrinterStatus::NoDevice);
    }
    const PrinterStatus status = noted(chosen_->open(jobTitle));
    // With no printer kept, a later writeByte gives NoDevice and close gives Ok.
    if (status != PrinterStatus::Ok) chosen_.reset();
    return status;
}

PrinterStatus WindowsPrinter::writeByte(std::uint8_t byte) {
    return noted(chosen_ ? chosen_->writeByte(byte) : PrinterStatus::NoDevice);
}

PrinterStatus WindowsPrinter::close() {
    if (!chosen_) return PrinterStatus::Ok;
    const PrinterStatus closed = noted(chosen_->close());
    chosen_.reset();
    return closed;
}

std::optional<std::string> WindowsPrinter::failureLine(std::string_view message) {
    // Nothing to report before the first open or while every call since it returned Ok.
    if (!failed_ || !choice_) return std::nullopt;
    using Kind = WindowsPrinterChoice::Kind;
    std::string line;
    switch (choice_->kind) {
        case Kind::Device: line = "printer " + choice_->name; break;
        case Kind::SpoolerPrinter: line = "printer \"" + choice_->name + "\" (Windows)"; break;
        case Kind::DefaultPrinter: line = "printer (the Windows default printer)"; break;
        case Kind::None: return std::string("no printer: ") + kPrinterVariable + " is empty";
    }
    return line.append(": ").append(message);
}

}  // namespace tallyvox::platform::windows
