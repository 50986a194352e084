#include "devices/printer_channel.hpp"

#include "devices/hardware_fault_table.hpp"
#include "failures/call_site.hpp"
#include "failures/fatal_error.hpp"

namespace tallyvox::devices {
namespace {

constexpr std::uint8_t kBackspace = 8, kLineFeed = 10, kCarriageReturn = 13, kFirstPrintable = 32;

using platform::HardwareFault;
using platform::PrinterStatus;

// A fault the printer reports while a byte is written ends the run with the
// table's number: no question, no retry.
[[noreturn]] void raiseWriteFault(PrinterStatus status) {
    switch (status) {
        case PrinterStatus::OutOfPaper: HardwareFaultTable::raise(HardwareFault::OutOfPaper);
        case PrinterStatus::WriteFault: HardwareFaultTable::raise(HardwareFault::WriteFault);
        case PrinterStatus::NotReady: HardwareFaultTable::raise(HardwareFault::DeviceNotReady);
        case PrinterStatus::NoDevice: HardwareFaultTable::raise(HardwareFault::NoSuchUnit);
        case PrinterStatus::Ok:
        case PrinterStatus::Other: break;
    }
    HardwareFaultTable::raise(HardwareFault::Other);
}

}  // namespace

void PrinterChannel::printItem(std::string_view text, std::source_location site) {
    failures::atCallSite(site, [&] {
        const std::size_t roomLeft = kWidth - column_;
        if (column_ != 0 && text.size() > roomLeft) printLineEndHere();
        for (const char character : text) putCharacter(static_cast<std::uint8_t>(character));
    });
}

void PrinterChannel::printLineEnd(std::source_location site) {
    failures::atCallSite(site, [&] { printLineEndHere(); });
}

void PrinterChannel::printLineEndHere() {
    lineEndInProgress_ = true;
    putCharacter(kCarriageReturn);
    putCharacter(kLineFeed);
    lineEndInProgress_ = false;
}

void PrinterChannel::putCharacter(std::uint8_t character) {
    if (!opened_) open();

    const bool printable = character >= kFirstPrintable;
    if (printable) {
        ++column_;
    } else if (character == kCarriageReturn) {
        column_ = 0;
    } else if (character == kBackspace && column_ > 0) {
        --column_;
    }

    // The line feed of a line end went out with its carriage return already.
    const bool lineFeedSentAlready = character == kLineFeed && lineEndInProgress_ && afterCarriageReturn_;
    if (!lineFeedSentAlready) send(character);
    afterCarriageReturn_ = false;

    if (character == kCarriageReturn) {
        afterCarriageReturn_ = true;
        send(kLineFeed);
    }

    if (printable && column_ >= kWidth) putCharacter(kCarriageReturn);
}

void PrinterChannel::send(std::uint8_t byte) {
    const PrinterStatus status = printer_.writeByte(byte);
    if (status != PrinterStatus::Ok) raiseWriteFault(status);
}

void PrinterChannel::open() {
    // Whatever the platform's reason (no device, not a character device, no
    // port installed), a printer that cannot be opened is unavailable.
    if (printer_.open(reportTitle_) != PrinterStatus::Ok) throw failures::FatalError(failures::message::kDeviceUnavailable);
    opened_ = true;
}

// Closed first: a printer whose close fails is closed all the same, and the
// fault ends the run like one of a write (a print server that did not take
// the job's end has not printed it).
void PrinterChannel::closePrinter(std::source_location site) {
    failures::atCallSite(site, [&] {
        if (!opened_) return;
        opened_ = false;
        if (const PrinterStatus closed = printer_.close(); closed != PrinterStatus::Ok) raiseWriteFault(closed);
    });
}

}  // namespace tallyvox::devices
