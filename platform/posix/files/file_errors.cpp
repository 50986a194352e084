/*
 * Sorts the errno of a failed open, read or close by means of small constant tables. Each of the
 * three functions asks faultOf first, so a device failure comes out as a HardwareFault whichever
 * call met it. Only then is the errno taken as a refusal, with Other as the reason when no row
 * names it. Nothing is kept between calls.
 */
#include "platform/posix/files/file_errors.hpp"

#include <array>
#include <cerrno>
#include <optional>

namespace tallyvox::platform::posix {
namespace {

struct FaultErrno {
    int error;
    HardwareFault fault;
};

// Failures of the device or the medium itself, in any call.
constexpr std::array kFaultErrnos = {
    FaultErrno{EIO, HardwareFault::Other},
    FaultErrno{ENXIO, HardwareFault::NoSuchUnit},
    FaultErrno{ENODEV, HardwareFault::NoSuchUnit},
#ifdef ENOMEDIUM
    FaultErrno{ENOMEDIUM, HardwareFault::DriveNotReady},  // no medium in the drive
#endif
#ifdef EMEDIUMTYPE
    FaultErrno{EMEDIUMTYPE, HardwareFault::UnreadableMedium},
#endif
};

struct OpenErrno {
    int error;
    OpenRefusal reason;
};

// Searched from the top, and the first match wins. On Linux EWOULDBLOCK has the same value as
// EAGAIN, so the EAGAIN row answers for both there.
constexpr std::array kOpenErrnos = {
    OpenErrno{ENOTDIR, OpenRefusal::PathNotFound},  // a component on the way is no directory
    OpenErrno{ENOENT, OpenRefusal::FileNotFound},
    OpenErrno{EACCES, OpenRefusal::AccessDenied},
    OpenErrno{EPERM, OpenRefusal::AccessDenied},
    OpenErrno{EISDIR, OpenRefusal::AccessDenied},
    OpenErrno{EBUSY, OpenRefusal::SharingViolation},  // held exclusively by another
    OpenErrno{EAGAIN, OpenRefusal::LockViolation},    // a lease or a mandatory lock
    OpenErrno{EWOULDBLOCK, OpenRefusal::LockViolation},
    OpenErrno{EMFILE, OpenRefusal::NoFreeHandle},
    OpenErrno{ENFILE, OpenRefusal::NoFreeHandle},
    OpenErrno{ENAMETOOLONG, OpenRefusal::BadName},
};

struct TransferErrno {
    int error;
    TransferRefusal reason;
};

constexpr std::array kReadErrnos = {
    TransferErrno{EAGAIN, TransferRefusal::LockViolation},  // a region under a mandatory lock
    TransferErrno{EWOULDBLOCK, TransferRefusal::LockViolation},
};

// Nothing means that the errno is no device failure and the caller goes on to its refusals.
std::optional<HardwareFault> faultOf(int error) {
    for (const auto& row : kFaultErrnos)
        if (row.error == error) return row.fault;
    return std::nullopt;
}

}  // namespace

OpenResult openFailureOf(int error) {
    if (const auto fault = faultOf(error)) return *fault;
    for (const auto& row : kOpenErrnos)
        if (row.error == error) return OpenRefused{row.reason};
    return OpenRefused{OpenRefusal::Other};
}

ReadResult readFailureOf(int error) {
    if (const auto fault = faultOf(error)) return *fault;
    for (const auto& row : kReadErrnos)
        if (row.error == error) return TransferRefused{row.reason};
    return TransferRefused{TransferRefusal::Other};
}

// No table of reasons here: EIO comes out as HardwareFault::Other, while ENOSPC, for one, becomes
// a TransferRefused with the reason Other.
CloseResult closeFailureOf(int error) {
    if (const auto fault = faultOf(error)) return *fault;
    return TransferRefused{TransferRefusal::Other};
}

}  // namespace tallyvox::platform::posix
