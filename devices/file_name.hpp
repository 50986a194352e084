// Completing a typed file name to the full path that is opened. Logic only:
// the current directory is handed in, nothing here asks the system.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace tallyvox::devices {

#ifdef PATH_MAX
inline constexpr std::size_t kPathMaxBytes = PATH_MAX;  // counts the terminating null byte
#else
inline constexpr std::size_t kPathMaxBytes = 4096;
#endif

// The file system's own limits on names.
struct NameLimits {
    std::size_t componentBytes = 255;
    std::size_t pathBytes = kPathMaxBytes - 1;
};

// The typed name upper-cased (a to z only) and completed to an absolute path
// with "/" between components: "/" and "\" both separate, a relative name goes
// below currentDirectory, "." and ".." are resolved. There are no drive letters.
// Throws FatalError 68 "Device unavailable" for a drive letter and a colon or a
// current directory that cannot be told, 76 "Path not found" for a relative name
// when the current directory was removed, and 64 "Bad file name" for a bad
// character, a bad use of dots, a name beyond the limits or a wildcard in the
// last component.
std::string completeFileName(std::string_view name, const platform::CurrentDirectory& currentDirectory,
                             const NameLimits& limits = {});

// True when the name begins with a drive letter and a colon.
bool beginsWithDrive(std::string_view name);

// A name that begins with a drive letter and a colon, completed as above from
// that drive: its root ("/C:/BBS/X" for "C:\BBS\X") or its current directory
// (driveDirectory, as the platform tells it: "/C:/BBS"). Throws FatalError 68
// "Device unavailable" when the system has no such drive (every drive, on a
// system without drive letters), 76 "Path not found" for a relative name when
// the drive's directory was removed, and 64 "Bad file name" as above; ".."
// cannot climb above the drive.
std::string completeFileNameOnDrive(std::string_view name, const platform::CurrentDirectory& driveDirectory,
                                    const NameLimits& limits = {});

}  // namespace tallyvox::devices
