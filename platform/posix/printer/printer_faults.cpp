/*
 * Searches a fixed table from the top for the first row whose errno and status-bit condition both
 * hold, and falls back to Other.
 */
#include "platform/posix/printer/printer_faults.hpp"

#include <array>
#include <cerrno>

namespace tallyvox::platform::posix {
namespace {

using Line = PrinterFaultRow::Line;

// The order decides when several rows fit: EIO with status 0x20 is OutOfPaper, though the clear
// 0x10 bit would also match the off line row. EIO with 0x10 passes both and reaches WriteFault;
// with 0x18 no row fits.
constexpr std::array kRows = {
    PrinterFaultRow{ENOSPC, Line::Any, PrinterStatus::OutOfPaper},
    PrinterFaultRow{kAnyError, Line::PaperOut, PrinterStatus::OutOfPaper},
    PrinterFaultRow{EIO, Line::OffLine, PrinterStatus::NotReady},
    PrinterFaultRow{EAGAIN, Line::Any, PrinterStatus::NotReady},
    PrinterFaultRow{EBUSY, Line::Any, PrinterStatus::NotReady},
    PrinterFaultRow{EIO, Line::Error, PrinterStatus::WriteFault},
    PrinterFaultRow{ENOENT, Line::Any, PrinterStatus::NoDevice},
    PrinterFaultRow{ENXIO, Line::Any, PrinterStatus::NoDevice},
    PrinterFaultRow{ENODEV, Line::Any, PrinterStatus::NoDevice},
};  // anything else: Other

bool lineMatches(Line line, std::optional<std::uint8_t> status) {
    switch (line) {
        case Line::Any: return true;
        // Without status bits this condition and the two below fail, so a bare EIO ends as Other.
        case Line::PaperOut: return status && (*status & kStatusPaperOut) != 0;
        case Line::OffLine: return status && (*status & kStatusSelected) == 0;
        case Line::Error: return status && (*status & kStatusNoError) == 0;
    }
    return false;
}

}  // namespace

std::span<const PrinterFaultRow> printerFaultRows() { return kRows; }

PrinterStatus printerFaultOf(int error, std::optional<std::uint8_t> lineStatus) {
    for (const PrinterFaultRow& row : kRows)
        if ((row.error == kAnyError || row.error == error) && lineMatches(row.line, lineStatus)) return row.status;
    return PrinterStatus::Other;
}

}  // namespace tallyvox::platform::posix
