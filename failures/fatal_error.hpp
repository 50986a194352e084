// The one way a failure travels: thrown where it happens, caught only at the
// top of the run, which reports it and ends the run.
#pragma once

#include <cstdint>
#include <exception>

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
inline constexpr MessageId kDeviceUnavailable = 68;
inline constexpr MessageId kPermissionDenied = 70;
inline constexpr MessageId kDiskNotReady = 71;
inline constexpr MessageId kDiskMediaError = 72;
inline constexpr MessageId kPathFileAccessError = 75;
inline constexpr MessageId kPathNotFound = 76;
inline constexpr MessageId kRedoFromStart = 0x8000;
inline constexpr MessageId kBreak = 0x800D;
}  // namespace message

class FatalError : public std::exception {
public:
    explicit FatalError(MessageId id) noexcept : id_(id) {}
    MessageId id() const noexcept { return id_; }
    const char* what() const noexcept override { return "tallyvox fatal error"; }

private:
    MessageId id_;
};

// The end of a redirected standard input at the pause prompt: the run ends as
// at its normal end. Unwinds like a FatalError, to the same place.
class InputEnded : public std::exception {
public:
    const char* what() const noexcept override { return "standard input ended"; }
};

}  // namespace tallyvox::failures
