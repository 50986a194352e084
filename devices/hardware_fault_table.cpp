#include "devices/hardware_fault_table.hpp"

#include <array>

namespace tallyvox::devices {
namespace {

using platform::HardwareFault;

constexpr std::array kRows = {
    HardwareFaultTable::Row{HardwareFault::SharingOrLockViolation, message::kPermissionDenied},
    HardwareFaultTable::Row{HardwareFault::WriteProtected, message::kPermissionDenied},
    HardwareFaultTable::Row{HardwareFault::NoSuchUnit, message::kDeviceUnavailable},
    HardwareFaultTable::Row{HardwareFault::OutOfPaper, message::kOutOfPaper},
    HardwareFaultTable::Row{HardwareFault::WriteFault, message::kDeviceFault},
    HardwareFaultTable::Row{HardwareFault::DriveNotReady, message::kDiskNotReady},
    HardwareFaultTable::Row{HardwareFault::UnreadableMedium, message::kDiskMediaError},
    HardwareFaultTable::Row{HardwareFault::DeviceNotReady, message::kDeviceTimeout},
    HardwareFaultTable::Row{HardwareFault::Other, message::kDeviceIoError},  // any other
};
static_assert(kRows.back().fault == HardwareFault::Other, "the last row catches every other fault");

}  // namespace

std::span<const HardwareFaultTable::Row> HardwareFaultTable::rows() { return kRows; }

MessageId HardwareFaultTable::numberFor(HardwareFault fault) {
    for (const Row& row : kRows)
        if (row.fault == fault) return row.number;
    return kRows.back().number;
}

void HardwareFaultTable::raise(HardwareFault fault) { throw FatalError(numberFor(fault)); }

}  // namespace tallyvox::devices
