// Which printer stands for the first parallel printer, from the value of
// TALLYVOX_PRINTER. No system call here: the caller says which paths are
// character devices, so the choice is the same on every machine the tests run on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvox::platform::posix {

inline constexpr const char* kPrinterVariable = "TALLYVOX_PRINTER";
// Tried in this order when the variable is unset.
inline constexpr std::string_view kParallelPortPath = "/dev/lp0";
inline constexpr std::string_view kUsbPrinterPath = "/dev/usb/lp0";

struct PrinterChoice {
    enum class Kind {
        Device,           // name: the path of a character device
        CupsDestination,  // name: a destination of the print server, or an ipp:// or ipps:// printer URI
        CupsDefault,      // the print server's default destination, if it has one
        None,             // no printer: the first byte printed fails
    };
    Kind kind = Kind::None;
    std::string name;
    friend bool operator==(const PrinterChoice&, const PrinterChoice&) = default;
};

using CharacterDeviceTest = std::function<bool(const std::string& path)>;

// Unset: /dev/lp0, then /dev/usb/lp0, the first that is a character device,
// else the print server's default. A value beginning with "/": that device,
// whatever stands there (opening it decides). Empty: no printer. Anything
// else: a print server destination of that name.
PrinterChoice choosePrinter(std::optional<std::string_view> variable, const CharacterDeviceTest& isCharacterDevice);

// The choice for this process: the variable from the environment, the devices from the file system.
PrinterChoice choosePrinterFromEnvironment();

}  // namespace tallyvox::platform::posix
