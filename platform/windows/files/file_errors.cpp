/*
 * Sorts Windows error codes into hardware faults and refusals with a reason. Both public functions
 * ask faultOf first and look for a refusal when it finds nothing, so a fault wins over a refusal.
 * A code that matches nowhere becomes the refusal Other, so a caller gets an answer for any
 * number. The tables are constant and no state is kept.
 */
#include "platform/windows/files/file_errors.hpp"

#include <windows.h>

#include <array>
#include <optional>

namespace tallyvox::platform::windows {
namespace {

// One row of the fault table. The first match counts, so a second row for the same code would have
// no effect.
struct FaultCode {
    DWORD code;
    HardwareFault fault;
};

// The codes the system gives where DOS asked to abort, retry or ignore.
constexpr std::array kFaultCodes = {
    FaultCode{ERROR_WRITE_PROTECT, HardwareFault::WriteProtected},
    FaultCode{ERROR_BAD_UNIT, HardwareFault::NoSuchUnit},
    FaultCode{ERROR_DEV_NOT_EXIST, HardwareFault::NoSuchUnit},
    FaultCode{ERROR_NOT_READY, HardwareFault::DriveNotReady},  // no medium in the drive
    FaultCode{ERROR_CRC, HardwareFault::UnreadableMedium},
    FaultCode{ERROR_SECTOR_NOT_FOUND, HardwareFault::UnreadableMedium},
    FaultCode{ERROR_NOT_DOS_DISK, HardwareFault::UnreadableMedium},
    FaultCode{ERROR_UNRECOGNIZED_MEDIA, HardwareFault::UnreadableMedium},
    FaultCode{ERROR_WRONG_DISK, HardwareFault::UnreadableMedium},
    FaultCode{ERROR_OUT_OF_PAPER, HardwareFault::OutOfPaper},
    FaultCode{ERROR_WRITE_FAULT, HardwareFault::WriteFault},
    FaultCode{ERROR_READ_FAULT, HardwareFault::Other},
    FaultCode{ERROR_GEN_FAILURE, HardwareFault::Other},
    FaultCode{ERROR_IO_DEVICE, HardwareFault::Other},
};

struct OpenCode {
    DWORD code;
    OpenRefusal reason;
};

// Searched after faultOf has found nothing, so a code that also stood in kFaultCodes would have
// its row here ignored.
constexpr std::array kOpenCodes = {
    OpenCode{ERROR_PATH_NOT_FOUND, OpenRefusal::PathNotFound},
    OpenCode{ERROR_BAD_NETPATH, OpenRefusal::PathNotFound},
    OpenCode{ERROR_BAD_NET_NAME, OpenRefusal::PathNotFound},
    OpenCode{ERROR_DIRECTORY, OpenRefusal::PathNotFound},  // a component on the way is no directory
    OpenCode{ERROR_FILE_NOT_FOUND, OpenRefusal::FileNotFound},
    OpenCode{ERROR_ACCESS_DENIED, OpenRefusal::AccessDenied},  // a directory comes this way too
    OpenCode{ERROR_SHARING_VIOLATION, OpenRefusal::SharingViolation},
    OpenCode{ERROR_LOCK_VIOLATION, OpenRefusal::LockViolation},
    OpenCode{ERROR_TOO_MANY_OPEN_FILES, OpenRefusal::NoFreeHandle},
    OpenCode{ERROR_INVALID_NAME, OpenRefusal::BadName},
    OpenCode{ERROR_BAD_PATHNAME, OpenRefusal::BadName},
    OpenCode{ERROR_FILENAME_EXCED_RANGE, OpenRefusal::BadName},
};

// An empty result sends the caller on to the refusals: ERROR_ACCESS_DENIED gives nothing here, and
// openRefusalOf then finds AccessDenied for it.
std::optional<HardwareFault> faultOf(DWORD code) {
    for (const FaultCode& row : kFaultCodes)
        if (row.code == code) return row.fault;
    return std::nullopt;
}

}  // namespace

std::variant<OpenRefused, HardwareFault> openRefusalOf(std::uint32_t errorCode) {
    if (const auto fault = faultOf(errorCode)) return *fault;
    for (const OpenCode& row : kOpenCodes)
        if (row.code == errorCode) return OpenRefused{row.reason};
    // Codes without a row end here, 0 among them; it is not taken as success, so call this after a
    // failure.
    return OpenRefused{OpenRefusal::Other};
}

// Knows fewer reasons than openRefusalOf: ERROR_LOCK_VIOLATION gives LockViolation in both, but
// ERROR_ACCESS_DENIED comes out as Other here.
std::variant<TransferRefused, HardwareFault> transferRefusalOf(std::uint32_t errorCode) {
    if (const auto fault = faultOf(errorCode)) return *fault;
    if (errorCode == ERROR_SHARING_VIOLATION) return TransferRefused{TransferRefusal::SharingViolation};
    if (errorCode == ERROR_LOCK_VIOLATION) return TransferRefused{TransferRefusal::LockViolation};
    return TransferRefused{TransferRefusal::Other};
}

}  // namespace tallyvox::platform::windows
