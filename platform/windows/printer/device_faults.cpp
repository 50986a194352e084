/*
 * Sorts Windows error codes into printer statuses by a linear search of one constant table, which
 * is also handed out whole as a read-only view.
 */
#include "platform/windows/printer/device_faults.hpp"

#include <windows.h>

#include <array>

namespace tallyvox::platform::windows {
namespace {

// Each error code stands in one row only, so the order of the rows does not change a result; a
// second row for the same code would never be reached.
constexpr std::array kRows = {
    DeviceFaultRow{ERROR_OUT_OF_PAPER, PrinterStatus::OutOfPaper},
    DeviceFaultRow{ERROR_DISK_FULL, PrinterStatus::OutOfPaper},         // a spool folder that is full
    DeviceFaultRow{ERROR_HANDLE_DISK_FULL, PrinterStatus::OutOfPaper},
    DeviceFaultRow{ERROR_NOT_READY, PrinterStatus::NotReady},
    DeviceFaultRow{ERROR_BUSY, PrinterStatus::NotReady},
    DeviceFaultRow{ERROR_SEM_TIMEOUT, PrinterStatus::NotReady},        // the port's own write timeout
    DeviceFaultRow{ERROR_TIMEOUT, PrinterStatus::NotReady},
    DeviceFaultRow{ERROR_PRINTQ_FULL, PrinterStatus::NotReady},        // a shared printer's queue
    DeviceFaultRow{ERROR_WRITE_FAULT, PrinterStatus::WriteFault},
    DeviceFaultRow{ERROR_GEN_FAILURE, PrinterStatus::WriteFault},      // the device does not work
    DeviceFaultRow{ERROR_FILE_NOT_FOUND, PrinterStatus::NoDevice},
    DeviceFaultRow{ERROR_PATH_NOT_FOUND, PrinterStatus::NoDevice},
    DeviceFaultRow{ERROR_BAD_UNIT, PrinterStatus::NoDevice},
    DeviceFaultRow{ERROR_DEV_NOT_EXIST, PrinterStatus::NoDevice},
    DeviceFaultRow{ERROR_DEVICE_NOT_CONNECTED, PrinterStatus::NoDevice},
    DeviceFaultRow{ERROR_BAD_NETPATH, PrinterStatus::NoDevice},        // the server of a mapped port
    DeviceFaultRow{ERROR_BAD_NET_NAME, PrinterStatus::NoDevice},       // its shared printer
    DeviceFaultRow{ERROR_NETNAME_DELETED, PrinterStatus::NoDevice},
};

}  // namespace

// The span points into static storage, so it stays valid for the whole run.
std::span<const DeviceFaultRow> deviceFaultRows() { return kRows; }

// ERROR_BUSY, for example, passes four rows and matches the fifth, giving NotReady.
PrinterStatus deviceFaultOf(std::uint32_t error) {
    for (const DeviceFaultRow& row : kRows)
        if (row.error == error) return row.status;
    // DevicePrinter::open turns this into NoDevice, while its writeByte passes it on as it is.
    return PrinterStatus::Other;
}

}  // namespace tallyvox::platform::windows
