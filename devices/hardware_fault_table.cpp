/*
 * Turns a hardware fault into a thrown FatalError by looking its number up in one constant table,
 * the same rows that rows() hands out, so a listing of the table and the lookup cannot disagree.
 */
#include "devices/hardware_fault_table.hpp"

#include <array>

namespace tallyvox::devices {
namespace {

using platform::HardwareFault;

constexpr std::array kRows = {
    HardwareFaultTable::Row{HardwareFault::SharingOrLockViolation, failures::message::kPermissionDenied},
    HardwareFaultTable::Row{HardwareFault::WriteProtected, failures::message::kPermissionDenied},
    HardwareFaultTable::Row{HardwareFault::NoSuchUnit, failures::message::kDeviceUnavailable},
    HardwareFaultTable::Row{HardwareFault::OutOfPaper, failures::message::kOutOfPaper},
    HardwareFaultTable::Row{HardwareFault::WriteFault, failures::message::kDeviceFault},
    HardwareFaultTable::Row{HardwareFault::DriveNotReady, failures::message::kDiskNotReady},
    HardwareFaultTable::Row{HardwareFault::UnreadableMedium, failures::message::kDiskMediaError},
    HardwareFaultTable::Row{HardwareFault::DeviceNotReady, failures::message::kDeviceTimeout},
    HardwareFaultTable::Row{HardwareFault::Other, failures::message::kDeviceIoError},  // any other
};
// numberFor falls back on the last row, so a row added below Other would become the answer for
// unlisted faults; the build stops instead.
static_assert(kRows.back().fault == HardwareFault::Other, "the last row catches every other fault");

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const HardwareFaultTable::Row> HardwareFaultTable::rows() { return kRows; }

failures::MessageId HardwareFaultTable::numberFor(HardwareFault fault) {
    for (const Row& row : kRows)
        if (row.fault == fault) return row.number;
    return kRows.back().number;
}

void HardwareFaultTable::raise(HardwareFault fault) { throw failures::FatalError(numberFor(fault)); }

}  // namespace tallyvox::devices
