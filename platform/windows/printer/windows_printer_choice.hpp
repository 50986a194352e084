// Which printer stands for the first parallel printer on Windows, from the
// value of TALLYVOX_PRINTER. No system call here: the caller says whether the
// PC has an LPT1, so the choice is the same on every machine the tests run on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvox::platform::windows {

inline constexpr const char* kPrinterVariable = "TALLYVOX_PRINTER";
// The first parallel port in the device namespace: a real port, or one that
// `net use LPT1: \\server\queue` has mapped to a shared printer.
inline constexpr std::string_view kFirstParallelPort = "\\\\.\\LPT1";
inline constexpr std::string_view kDevicePrefix = "\\\\.\\";
// The value that names the printer Windows has as its default.
inline constexpr std::string_view kDefaultPrinterWord = "default";

struct WindowsPrinterChoice {
    enum class Kind {
        Device,          // name: a device path (\\.\LPT1, \\.\COM2 ...), written raw
        SpoolerPrinter,  // name: a printer as Windows names it (a local one, or \\server\share)
        DefaultPrinter,  // the printer Windows has as its default, if it has one
        None,            // no printer: the first byte printed fails
    };
    Kind kind = Kind::None;
    std::string name;  // UTF-8
    friend bool operator==(const WindowsPrinterChoice&, const WindowsPrinterChoice&) = default;
};

// Unset: LPT1 when the PC has one (a port or a mapping), else the default
// printer. Empty: no printer. A value beginning with \\.\: that device; a
// port's DOS name (LPT1 to LPT9, COM1 to COM9, PRN; a colon after it or not):
// that port's device. "default" (in any case): the default printer. Anything
// else: the Windows printer of that name.
WindowsPrinterChoice choosePrinter(std::optional<std::string_view> variable, bool hasFirstParallelPort);

// The choice for this process: the variable from the environment, LPT1 from
// the DOS device names.
WindowsPrinterChoice choosePrinterFromEnvironment();

}  // namespace tallyvox::platform::windows
