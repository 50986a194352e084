// The one way a failure travels: thrown where it happens, caught only at the
// top of the run, which reports it and ends the run.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <source_location>

namespace tallyvox::failures {

// 16 bits: the group in the high byte, the number within the group in the low
// byte. Ordinary errors are raised by their plain number (group 0).
using MessageId = std::uint16_t;

namespace message {
inline constexpr MessageId kIllegalFunctionCall = 5;
inline constexpr MessageId kOverflow = 6;
inline constexpr MessageId kOutOfMemory = 7;
inline constexpr MessageId kOutOfStringSpace = 14;
inline constexpr MessageId kDeviceTimeout = 24;
inline constexpr MessageId kDeviceFault = 25;
inline constexpr MessageId kOutOfPaper = 27;
inline constexpr MessageId kBadFileNameOrNumber = 52;
inline constexpr MessageId kFileNotFound = 53;
inline constexpr MessageId kBadFileMode = 54;
inline constexpr MessageId kFileAlreadyOpen = 55;
inline constexpr MessageId kDeviceIoError = 57;
inline constexpr MessageId kInputPastEndOfFile = 62;
inline constexpr MessageId kBadFileName = 64;
inline constexpr MessageId kTooManyFiles = 67;
inline constexpr MessageId kDeviceUnavailable = 68;
inline constexpr MessageId kPermissionDenied = 70;
inline constexpr MessageId kDiskNotReady = 71;
inline constexpr MessageId kDiskMediaError = 72;
inline constexpr MessageId kPathFileAccessError = 75;
inline constexpr MessageId kPathNotFound = 76;
inline constexpr MessageId kUnprintableError = 0x10FF;
inline constexpr MessageId kRedoFromStart = 0x8000;
inline constexpr MessageId kHitAnyKey = 0x8007;
inline constexpr MessageId kInWord = 0x8008;
inline constexpr MessageId kModuleWord = 0x800B;
inline constexpr MessageId kAtAddressWord = 0x800C;
inline constexpr MessageId kBreak = 0x800D;
inline constexpr MessageId kRequiresNewerSystem = 0x9800;
inline constexpr MessageId kNoRoomForDataArea = 0x9802;
inline constexpr MessageId kMemoryArenaError = 0x9803;
inline constexpr MessageId kFarHeapCorrupt = 0x9804;
inline constexpr MessageId kStackOverflowFault = 0x9A00;
inline constexpr MessageId kFloatingPointNotLoaded = 0x9A02;
inline constexpr MessageId kIntegerDivideFault = 0x9A03;
inline constexpr MessageId kRunTimeErrorHeading = 0x9AFF;
}  // namespace message

// The limits the reports use, as comparisons of the whole id.
inline constexpr MessageId kFirstWithoutInWord = 0x9400;    // below: " in " before the location
inline constexpr MessageId kFirstWithoutLocation = 0x9800;  // below: the location part, and the closing key wait

class FatalError : public std::exception {
public:
    explicit FatalError(MessageId id) noexcept : id_(id) {}
    MessageId id() const noexcept { return id_; }
    const char* what() const noexcept override { return "tallyvox fatal error"; }

    // The program's call of the operation that failed (failures/call_site.hpp
    // marks it as the failure leaves each operation, the outermost last).
    const std::optional<std::source_location>& callSite() const noexcept { return callSite_; }
    void markCallSite(const std::source_location& site) noexcept { callSite_ = site; }

private:
    MessageId id_;
    std::optional<std::source_location> callSite_;
};

// The end of a redirected standard input at the pause prompt: the run ends as
// at its normal end. Unwinds like a FatalError, to the same place.
class InputEnded : public std::exception {
public:
    const char* what() const noexcept override { return "standard input ended"; }
};

}  // namespace tallyvox::failures
