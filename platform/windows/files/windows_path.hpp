// The program's paths (code page 437, "/" or "\" between components, as the
// name completion gives them) to the UTF-16 paths that CreateFileW takes, and
// the system's current directory back. No calls to the system here.
//
// A path may begin with its drive, "/C:/DATA" or "C:\DATA"; without one it
// stands on the current drive. A last component that is a reserved device
// name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without an
// extension, in any folder) names the device itself, as DOS had it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvox::platform::windows {

std::wstring windowsPathOf(std::string_view path);

// The device a reserved name reaches ("NUL" for "nul.txt"), or nothing.
std::optional<std::string> reservedDeviceOf(std::string_view component);

// A folder of the system ("C:\Users\Ann") as the program's path ("/C:/Users/Ann"),
// each character as its code page 437 code; nothing when a character has none.
std::optional<std::string> programPathOf(std::wstring_view windowsPath);

// A UTF-16 text as code page 437 codes; nothing when a character has none.
std::optional<std::string> codePage437Of(std::wstring_view text);

}  // namespace tallyvox::platform::windows
