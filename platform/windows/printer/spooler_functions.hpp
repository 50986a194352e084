// The print spooler's functions, loaded from winspool.drv the first time a
// run prints to a Windows printer rather than at the program's start: a run
// that never prints does not pay for the spooler, and a print server that does
// not answer cannot hold a start that asks nothing of it (Wine's winspool reads
// the printers of its print server while it loads).
#pragma once

#include <windows.h>
#include <winspool.h>

namespace tallyvox::platform::windows {

struct SpoolerFunctions {
    decltype(&::OpenPrinterW) openPrinter = nullptr;
    decltype(&::ClosePrinter) closePrinter = nullptr;
    decltype(&::GetDefaultPrinterW) getDefaultPrinter = nullptr;
    decltype(&::GetJobW) getJob = nullptr;
};

// The spooler's functions, or null when winspool.drv cannot be loaded or lacks
// one of them (a Windows printer is then "Device unavailable").
const SpoolerFunctions* spoolerFunctions();

}  // namespace tallyvox::platform::windows
