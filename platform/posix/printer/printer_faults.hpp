// What a refused write to a printer device means: errno and, where the device
// has them, the line printer status bits, mapped to the fault kinds. A table
// read from the top; the first row that matches decides.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

// The status bits of LPGETSTATUS, as the port's lines stand (<linux/lp.h>).
inline constexpr std::uint8_t kStatusPaperOut = 0x20;  // LP_POUTPA, active high
inline constexpr std::uint8_t kStatusSelected = 0x10;  // LP_PSELECD, active high: clear is off line
inline constexpr std::uint8_t kStatusNoError = 0x08;   // LP_PERRORP, active low: clear is an error

struct PrinterFaultRow {
    enum class Line { Any, PaperOut, OffLine, Error };
    int error;  // errno, or kAnyError
    Line line;  // a condition on the status bits; only Any holds on a device without them
    PrinterStatus status;
};
inline constexpr int kAnyError = 0;

std::span<const PrinterFaultRow> printerFaultRows();
// The fault of a write refused with this errno; lineStatus is the device's
// status bits read after the refusal, or nothing on a device without them.
PrinterStatus printerFaultOf(int error, std::optional<std::uint8_t> lineStatus);

}  // namespace tallyvox::platform::posix
