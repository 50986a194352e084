/*
 * Sorts the variable's value into a kind of printer, and tests device paths only when the variable
 * is unset; the environment version supplies the value and a test built on stat.
 */
#include "platform/posix/printer/printer_choice.hpp"

#include <sys/stat.h>

#include <cstdlib>

namespace tallyvox::platform::posix {

PrinterChoice choosePrinter(std::optional<std::string_view> variable, const CharacterDeviceTest& isCharacterDevice) {
    using Kind = PrinterChoice::Kind;
    if (!variable) {
        for (const std::string_view path : {kParallelPortPath, kUsbPrinterPath})
            if (isCharacterDevice(std::string(path))) return {Kind::Device, std::string(path)};
        return {Kind::CupsDefault, {}};
    }
    // Comes before the look at front(), which is undefined on an empty view.
    if (variable->empty()) return {Kind::None, {}};
    if (variable->front() == '/') return {Kind::Device, std::string(*variable)};
    return {Kind::CupsDestination, std::string(*variable)};
}

PrinterChoice choosePrinterFromEnvironment() {
    const char* value = std::getenv(kPrinterVariable);
    return choosePrinter(value ? std::optional<std::string_view>(value) : std::nullopt, [](const std::string& path) {
        // stat follows symbolic links, so a link to a character device passes; a missing path does
        // not.
        struct stat status{};
        return ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
    });
}

}  // namespace tallyvox::platform::posix
