// What a refused open or write of a printer device means: the Windows error
// code mapped to the fault kinds. A table read from the top; the first row
// that matches decides, anything else is Other.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

struct DeviceFaultRow {
    std::uint32_t error;  // GetLastError()
    PrinterStatus status;
};

std::span<const DeviceFaultRow> deviceFaultRows();
PrinterStatus deviceFaultOf(std::uint32_t error);

}  // namespace tallyvox::platform::windows
