/*
 * Checks, without any device, how printerFaultOf turns an errno value and optional printer status
 * bits into one PrinterStatus. The table pairs errors with bits that agree, disagree or are
 * absent, which fixes which of the two wins.
 */
#include "platform/posix/printer/printer_faults.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace tallyvox::platform::posix {
namespace {

constexpr std::uint8_t kReady = kStatusSelected | kStatusNoError;  // on line, no error, paper in

TEST(PrinterFaults, ErrnoAndStatusBitsGiveTheFaultKind) {
    struct Case {
        const char* name;
        int error;
        std::optional<std::uint8_t> status;
        PrinterStatus fault;
    };
    // Paper out wins over the error: EAGAIN alone is NotReady, but with that bit it is OutOfPaper.
    // Off line wins over the error line: status 0 lacks both good bits and gives NotReady, not
    // WriteFault. Good bits do not hide an error that speaks for itself, as with EBUSY and ENODEV.
    const Case cases[] = {
        {"ENOSPC", ENOSPC, std::nullopt, PrinterStatus::OutOfPaper},
        {"EIO with paper out", EIO, kReady | kStatusPaperOut, PrinterStatus::OutOfPaper},
        {"paper out reported on any error", EAGAIN, kReady | kStatusPaperOut, PrinterStatus::OutOfPaper},
        {"EIO off line", EIO, kStatusNoError, PrinterStatus::NotReady},
        {"EIO off line with an error", EIO, std::uint8_t(0), PrinterStatus::NotReady},
        {"EAGAIN", EAGAIN, std::nullopt, PrinterStatus::NotReady},
        {"EBUSY", EBUSY, kReady, PrinterStatus::NotReady},
        {"EIO with the error line", EIO, kStatusSelected, PrinterStatus::WriteFault},
        {"EIO on a ready printer", EIO, kReady, PrinterStatus::Other},
        {"EIO without status bits (a terminal that hung up)", EIO, std::nullopt, PrinterStatus::Other},
        {"ENOENT", ENOENT, std::nullopt, PrinterStatus::NoDevice},
        {"ENXIO", ENXIO, std::nullopt, PrinterStatus::NoDevice},
        {"ENODEV", ENODEV, kReady, PrinterStatus::NoDevice},
        {"EPERM", EPERM, std::nullopt, PrinterStatus::Other},
        {"EFAULT", EFAULT, kReady, PrinterStatus::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(printerFaultOf(c.error, c.status), c.fault) << c.name;
}

}  // namespace
}  // namespace tallyvox::platform::posix
