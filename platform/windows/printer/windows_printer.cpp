#include "platform/windows/printer/windows_printer.hpp"

#include "platform/windows/printer/spooler_printer.hpp"
#include "platform/windows/printer/windows_printer_choice.hpp"

namespace tallyvox::platform::windows {

PrinterStatus WindowsPrinter::open(std::string_view jobTitle) {
    close();
    const WindowsPrinterChoice choice = choosePrinterFromEnvironment();
    using Kind = WindowsPrinterChoice::Kind;
    switch (choice.kind) {
        case Kind::Device: chosen_ = std::make_unique<DevicePrinter>(choice.name, deviceTakeBound_); break;
        case Kind::SpoolerPrinter: chosen_ = std::make_unique<SpoolerPrinter>(choice.name); break;
        case Kind::DefaultPrinter: chosen_ = std::make_unique<SpoolerPrinter>(""); break;
        case Kind::None: return PrinterStatus::NoDevice;
    }
    const PrinterStatus status = chosen_->open(jobTitle);
    if (status != PrinterStatus::Ok) chosen_.reset();
    return status;
}

PrinterStatus WindowsPrinter::writeByte(std::uint8_t byte) {
    return chosen_ ? chosen_->writeByte(byte) : PrinterStatus::NoDevice;
}

PrinterStatus WindowsPrinter::close() {
    if (!chosen_) return PrinterStatus::Ok;
    const PrinterStatus closed = chosen_->close();
    chosen_.reset();
    return closed;
}

}  // namespace tallyvox::platform::windows
