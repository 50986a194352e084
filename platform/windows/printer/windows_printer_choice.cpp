#include "platform/windows/printer/windows_printer_choice.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "platform/windows/printer/wide_text.hpp"

namespace tallyvox::platform::windows {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A port the PC has, or one mapped to a network printer, stands among the
// DOS device names. Wine lists there only the ports it found at its start, and
// opens a port its prefix maps later all the same: a port that opens, asked
// for no access, is there too.
bool firstParallelPortExists() {
    std::array<wchar_t, 1024> target{};
    if (::QueryDosDeviceW(L"LPT1", target.data(), DWORD(target.size())) != 0) return true;
    const HANDLE port = ::CreateFileW(L"\\\\.\\LPT1", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                      nullptr);
    if (port == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(port);
    return true;
}

// The variable as the system keeps it (UTF-16), so that a printer's name in
// any script comes through whatever the ANSI code page.
std::optional<std::string> environmentVariableUtf8(const char* name) {
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(length, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    value.resize(got);
    return utf8Of(value);
}

// A port by its DOS name (LPT1 to LPT9, COM1 to COM9, PRN for LPT1), a colon
// after it or not, as a board's operator types it: the port's device path.
std::optional<std::string> portDeviceOf(std::string_view value) {
    if (value.ends_with(':')) value.remove_suffix(1);
    if (equalIgnoringCase(value, "PRN")) return std::string(kFirstParallelPort);
    if (value.size() != 4 || value[3] < '1' || value[3] > '9') return std::nullopt;
    const std::string_view kind = value.substr(0, 3);
    if (!equalIgnoringCase(kind, "LPT") && !equalIgnoringCase(kind, "COM")) return std::nullopt;
    std::string device(kDevicePrefix);
    for (const char letter : value) device += char(std::toupper(static_cast<unsigned char>(letter)));
    return device;
}

}  // namespace

WindowsPrinterChoice choosePrinter(std::optional<std::string_view> variable, bool hasFirstParallelPort) {
    using Kind = WindowsPrinterChoice::Kind;
    if (!variable) {
        if (hasFirstParallelPort) return {Kind::Device, std::string(kFirstParallelPort)};
        return {Kind::DefaultPrinter, {}};
    }
    if (variable->empty()) return {Kind::None, {}};
    if (variable->starts_with(kDevicePrefix)) return {Kind::Device, std::string(*variable)};
    if (const std::optional<std::string> port = portDeviceOf(*variable)) return {Kind::Device, *port};
    if (equalIgnoringCase(*variable, kDefaultPrinterWord)) return {Kind::DefaultPrinter, {}};
    return {Kind::SpoolerPrinter, std::string(*variable)};
}

WindowsPrinterChoice choosePrinterFromEnvironment() {
    const std::optional<std::string> value = environmentVariableUtf8(kPrinterVariable);
    const std::optional<std::string_view> variable = value ? std::optional<std::string_view>(*value) : std::nullopt;
    return choosePrinter(variable, !variable && firstParallelPortExists());
}

}  // namespace tallyvox::platform::windows
